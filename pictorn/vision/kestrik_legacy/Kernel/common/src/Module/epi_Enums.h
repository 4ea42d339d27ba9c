#ifndef EPI_ENUMS_H
#define EPI_ENUMS_H

#include "ert_Types.h"

class esm_InStream;
class esm_OutStream;

/** item ids of the data carrier; ids from 0xB201 on are temporary */
enum epi_DCRID : uint32
{
	epi_UNUSED = 0xB000,
	epi_MAIN_BYTE_IMAGE,
	epi_MAIN_UV_IMAGE,
	epi_MAIN_IMAGE_INFO,
	epi_MAIN_ROI_MAP,
	epi_MAIN_SPATIAL_GRAPH,
	epi_MAIN_PLAIN_GRAPH,
	epi_MAIN_POI_CLUSTER,
	epi_USER_DATA,
	epi_USER1,
	epi_USER2,
	epi_USER3,
	epi_MAIN_CUE,
	epi_AUDIO_BUFFER,
	epi_IMAGE_TAG,
	epi_MUG_SHOT,
	epi_MAIN_VISUAL_CUE,
	epi_IMAGE_ID,
	epi_CONFIDENCE,
	epi_ACQUISITION_TIME,
	epi_GRAPH_LIST,
	epi_POSE_INFO,
	epi_CLASS_INFO,
	epi_TRACK_ID,
	epi_PRE_CUE,
	epi_CLASS_TYPE,
	epi_CLASS_VALUE,
	epi_AGE,
	epi_LIGHT_INFO,
	epi_LM_ID,
	epi_ATTRIBUTES,

	epi_TEMPORARY_TYPES = 0xB200,
	epi_TEMP_IMAGE,
	epi_ALPHA_MASK,
	epi_SEGM_IMAGE,
	epi_TEMP_IMAGE_INFO,
	epi_IMAGE_TRAFO_OBJ_LIST,
	epi_IMAGE_TRAFO_DCR_OBJ_LIST,
	epi_SPATIAL_GRAPH_OBJ_LIST,
	epi_TEMP_SPATIAL_GRAPH,
	epi_AUX1_PLAIN_GRAPH,
	epi_AUX2_PLAIN_GRAPH,
	epi_AUX1_SPATIAL_GRAPH,
	epi_AUX2_SPATIAL_GRAPH,
	epi_MAIN_JET_ARR,
	epi_MAIN_COM_RESULT,
	epi_MODALITY_LIST,
	epi_MAIN_ROI,
	epi_TEMP_POI_CLUSTER,
	epi_MAIN_CONF_ARR,
	epi_TEMP_CONF_ARR,
	epi_MAIN_SIZE_ARR,
	epi_TEMP_SIZE_ARR,
	epi_MAIN_IMAGE_TRAFO_DCR,
	epi_TEMP_ALT,
	epi_SCALED_BYTE_IMAGE,
	epi_SCALED_SPATIAL_GRAPH,
	epi_SCALED_POI_CLUSTER,
	epi_SCALE_ALT,
	epi_MAIN_CUE_TRAFO,
	epi_MAIN_CUE_IMAGE,
	epi_TOOLKIT_IMAGE,
	epi_TOOLKIT_GRAPH,
	epi_TOOLKIT_BOUNDING_BOX,
	epi_GABOR_CUE_DATA,
	epi_MAIN_CUE_GRAPH,
	epi_PROPERTY_LIST,
	epi_DISP_COR_DATA
};

/** item numbers of data written before the current numbering */
enum epi_OldDCRID : uint32
{
};

/** whether an item id names a temporary item (never copied or written) */
inline bool epi_isTemporary( uint32 dcrIdA ) { return ( dcrIdA & 0xFFF ) > 0x200; }

const char* epi_name( epi_DCRID dcrIdA );
epi_DCRID epi_dcrId( const char* nameA );
const char* epi_name( epi_OldDCRID oldDcrIdA );
epi_DCRID epi_dcrId( epi_OldDCRID idA );

/** how a module takes part in a data flow */
enum epi_DataFlowType : int32
{
	epi_DATA_SOURCE = 1,
	epi_DATA_SINK = 2,
	epi_DATA_PROCESS = 3,
	epi_DATA_CONTAINER = 4
};

const char* epi_name( epi_DataFlowType dataFlowTypeA );

enum epi_ActionType : uint32
{
	epi_WAIVE = 1,
	epi_ENFORCE = 2,
	epi_FALLBACK = 3
};

enum epi_ImageSectionType : uint32
{
	epi_SMOOTH_GRAPH_BOUNDING_BOX = 1,
	epi_GRAPH_BOUNDING_BOX = 2,
	epi_BOUNDING_BOX = 3,
	epi_WHOLE_IMAGE = 4,
	epi_BOUNDING_POLYGON = 5,
	epi_POI_BOUNDING_BOX = 6
};

enum epi_ModuleListMode : uint32
{
	epi_SEQUENTIAL_PROCESSING = 1,
	epi_SELECT_HIGHEST_CONFIDENCE = 2,
	epi_SELECT_FIRST_APPROVAL = 3,
	epi_SELECT_HIGHEST_CONFIDENCE_MEMORY_EFFICIENT = 4
};

enum epi_PoseEstMode : uint32
{
	epi_LINEAR_RANSAC = 1
};

enum epi_MotionCorMode : uint32
{
	epi_STD_MOMENTUM = 1,
	epi_FLX_MOMENTUM = 2
};

const char* epi_name( epi_ActionType actionTypeA );
const char* epi_name( epi_ImageSectionType imageSectionTypeA );
const char* epi_name( epi_ModuleListMode moduleListModeA );
const char* epi_name( epi_PoseEstMode poseEstModeA );

epi_ActionType epi_actionType( const char* nameA );
epi_ImageSectionType epi_imageSectionType( const char* nameA );
epi_ModuleListMode epi_moduleListMode( const char* nameA );
epi_PoseEstMode epi_poseEstMode( const char* nameA );
epi_MotionCorMode epi_motionCorMode( const char* nameA );

// stream forms: the name in text (no line feed), 4 bytes in binary
esm_OutStream& operator<<( esm_OutStream& outA, epi_ActionType valueA );
esm_OutStream& operator<<( esm_OutStream& outA, epi_ImageSectionType valueA );
esm_OutStream& operator<<( esm_OutStream& outA, epi_ModuleListMode valueA );
esm_OutStream& operator<<( esm_OutStream& outA, epi_PoseEstMode valueA );
esm_InStream& operator>>( esm_InStream& inA, epi_ActionType& valueA );
esm_InStream& operator>>( esm_InStream& inA, epi_ImageSectionType& valueA );
esm_InStream& operator>>( esm_InStream& inA, epi_ModuleListMode& valueA );
esm_InStream& operator>>( esm_InStream& inA, epi_PoseEstMode& valueA );
esm_InStream& operator>>( esm_InStream& inA, epi_MotionCorMode& valueA );

#endif
