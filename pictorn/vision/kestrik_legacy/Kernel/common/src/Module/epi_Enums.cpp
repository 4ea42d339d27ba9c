/*
 * Translates the module enumerations between their numeric values, their identifiers and shorter
 * alias names, and maps old carrier item numbers to the current ids. Everything rests on constant
 * tables searched from the front. Writing goes from value to identifier through the epi_name()
 * overloads; parsing tries the identifiers first and the aliases second, so text in either form is
 * accepted while only identifiers are produced. The stream operators at the end combine these
 * functions with the general enum stream helpers. A value or name that is in no table raises an
 * error instead of falling back to a default.
 */
#include "epi_Enums.h"

#include "ebs_EnumNames.h"

#include <cstring>

#include "ebs_String.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// One row of a table: a value and one name for it. In an alias table a value may appear in
	// several rows.
	struct epi_NameEntry
	{
		uint32 valueE;
		const char* nameE;
	};

	// Searches by value and returns the first matching row, or null, which leaves the wording of
	// the error to the caller.
	const epi_NameEntry* epi_find( const epi_NameEntry* tableA, int32 sizeA, uint32 valueA )
	{
		for( int32 iL = 0; iL < sizeA; iL++ )
			if( tableA[ iL ].valueE == valueA ) return tableA + iL;
		return nullptr;
	}

	// Searches by name; the comparison is exact, including upper and lower case.
	const epi_NameEntry* epi_find( const epi_NameEntry* tableA, int32 sizeA, const char* nameA )
	{
		// strcmp must not be given a null pointer; a null name is treated as one that is not
		// found.
		if( nameA == nullptr ) return nullptr;
		for( int32 iL = 0; iL < sizeA; iL++ )
			if( strcmp( tableA[ iL ].nameE, nameA ) == 0 ) return tableA + iL;
		return nullptr;
	}

	// Takes the row count from the array type at compile time, so rows can be added without
	// keeping a number in step. It accepts only real arrays, not pointers.
	template< int N > constexpr int32 epi_count( const epi_NameEntry ( & )[ N ] ) { return N; }

	// Each id has exactly one row here, which makes the name given out by epi_name() unambiguous.
	// The ids form two runs, one from 0xB000 and one from 0xB200. A new id needs a row here,
	// otherwise epi_name() throws for it.
	const epi_NameEntry epi_dcrNamesG[] =
	{
		{ 0xB000, "epi_UNUSED" },
		{ 0xB001, "epi_MAIN_BYTE_IMAGE" },
		{ 0xB002, "epi_MAIN_UV_IMAGE" },
		{ 0xB003, "epi_MAIN_IMAGE_INFO" },
		{ 0xB004, "epi_MAIN_ROI_MAP" },
		{ 0xB005, "epi_MAIN_SPATIAL_GRAPH" },
		{ 0xB006, "epi_MAIN_PLAIN_GRAPH" },
		{ 0xB007, "epi_MAIN_POI_CLUSTER" },
		{ 0xB008, "epi_USER_DATA" },
		{ 0xB009, "epi_USER1" },
		{ 0xB00A, "epi_USER2" },
		{ 0xB00B, "epi_USER3" },
		{ 0xB00C, "epi_MAIN_CUE" },
		{ 0xB00D, "epi_AUDIO_BUFFER" },
		{ 0xB00E, "epi_IMAGE_TAG" },
		{ 0xB00F, "epi_MUG_SHOT" },
		{ 0xB010, "epi_MAIN_VISUAL_CUE" },
		{ 0xB011, "epi_IMAGE_ID" },
		{ 0xB012, "epi_CONFIDENCE" },
		{ 0xB013, "epi_ACQUISITION_TIME" },
		{ 0xB014, "epi_GRAPH_LIST" },
		{ 0xB015, "epi_POSE_INFO" },
		{ 0xB016, "epi_CLASS_INFO" },
		{ 0xB017, "epi_TRACK_ID" },
		{ 0xB018, "epi_PRE_CUE" },
		{ 0xB019, "epi_CLASS_TYPE" },
		{ 0xB01A, "epi_CLASS_VALUE" },
		{ 0xB01B, "epi_AGE" },
		{ 0xB01C, "epi_LIGHT_INFO" },
		{ 0xB01D, "epi_LM_ID" },
		{ 0xB01E, "epi_ATTRIBUTES" },
		{ 0xB200, "epi_TEMPORARY_TYPES" },
		{ 0xB201, "epi_TEMP_IMAGE" },
		{ 0xB202, "epi_ALPHA_MASK" },
		{ 0xB203, "epi_SEGM_IMAGE" },
		{ 0xB204, "epi_TEMP_IMAGE_INFO" },
		{ 0xB205, "epi_IMAGE_TRAFO_OBJ_LIST" },
		{ 0xB206, "epi_IMAGE_TRAFO_DCR_OBJ_LIST" },
		{ 0xB207, "epi_SPATIAL_GRAPH_OBJ_LIST" },
		{ 0xB208, "epi_TEMP_SPATIAL_GRAPH" },
		{ 0xB209, "epi_AUX1_PLAIN_GRAPH" },
		{ 0xB20A, "epi_AUX2_PLAIN_GRAPH" },
		{ 0xB20B, "epi_AUX1_SPATIAL_GRAPH" },
		{ 0xB20C, "epi_AUX2_SPATIAL_GRAPH" },
		{ 0xB20D, "epi_MAIN_JET_ARR" },
		{ 0xB20E, "epi_MAIN_COM_RESULT" },
		{ 0xB20F, "epi_MODALITY_LIST" },
		{ 0xB210, "epi_MAIN_ROI" },
		{ 0xB211, "epi_TEMP_POI_CLUSTER" },
		{ 0xB212, "epi_MAIN_CONF_ARR" },
		{ 0xB213, "epi_TEMP_CONF_ARR" },
		{ 0xB214, "epi_MAIN_SIZE_ARR" },
		{ 0xB215, "epi_TEMP_SIZE_ARR" },
		{ 0xB216, "epi_MAIN_IMAGE_TRAFO_DCR" },
		{ 0xB217, "epi_TEMP_ALT" },
		{ 0xB218, "epi_SCALED_BYTE_IMAGE" },
		{ 0xB219, "epi_SCALED_SPATIAL_GRAPH" },
		{ 0xB21A, "epi_SCALED_POI_CLUSTER" },
		{ 0xB21B, "epi_SCALE_ALT" },
		{ 0xB21C, "epi_MAIN_CUE_TRAFO" },
		{ 0xB21D, "epi_MAIN_CUE_IMAGE" },
		{ 0xB21E, "epi_TOOLKIT_IMAGE" },
		{ 0xB21F, "epi_TOOLKIT_GRAPH" },
		{ 0xB220, "epi_TOOLKIT_BOUNDING_BOX" },
		{ 0xB221, "epi_GABOR_CUE_DATA" },
		{ 0xB222, "epi_MAIN_CUE_GRAPH" },
		{ 0xB223, "epi_PROPERTY_LIST" },
		{ 0xB224, "epi_DISP_COR_DATA" },
	};

	// short names accepted by the parser after the identifiers
	const epi_NameEntry epi_dcrAliasesG[] =
	{
		{ 0xB015, "epi_FACE_POSE_INFO" },
		{ 0xB000, "Unused" },
		{ 0xB001, "MainImage" },
		{ 0xB001, "MainByteImage" },
		{ 0xB004, "MainROIMap" },
		{ 0xB00D, "AudioBuffer" },
		{ 0xB005, "MainSpatialGraph" },
		{ 0xB006, "MainPlainGraph" },
		{ 0xB003, "MainImageInfo" },
		{ 0xB007, "MainPoiCluster" },
		{ 0xB008, "UserData" },
		{ 0xB009, "User1" },
		{ 0xB00A, "User2" },
		{ 0xB00B, "User3" },
		{ 0xB00C, "MainCue" },
		{ 0xB201, "TempImage" },
		{ 0xB202, "AlphaMask" },
		{ 0xB203, "SegmImage" },
		{ 0xB204, "TempImageInfo" },
		{ 0xB205, "ImageTrafoObjList" },
		{ 0xB206, "ImageTrafoDCRObjList" },
		{ 0xB207, "SpatialGraphObjList" },
		{ 0xB208, "TempSpatialGraph" },
		{ 0xB209, "Aux1PlainGraph" },
		{ 0xB20A, "Aux2PlainGraph" },
		{ 0xB20B, "Aux1SpatialGraph" },
		{ 0xB20C, "Aux2SpatialGraph" },
		{ 0xB20D, "MainJetArr" },
		{ 0xB20E, "MainComResult" },
		{ 0xB20F, "ModalityList" },
		{ 0xB210, "MainRoi" },
		{ 0xB211, "TempPoiCluster" },
		{ 0xB212, "MainConfArr" },
		{ 0xB213, "TempConfArr" },
		{ 0xB214, "MainSizeArr" },
		{ 0xB215, "TempSizeArr" },
		{ 0xB216, "MainImageTrafoDcr" },
		{ 0xB217, "TempAlt" },
	};

	// old item numbers with their names; 0 as new id: no new id
	struct epi_OldEntry
	{
		// The number is the search key and occurs once in the table; 0 is a regular key, that of
		// epi_OLD_UNUSED.
		uint32 oldE;
		uint32 newE;
		// Present also for rows without a new id, so that an error can still name the old item.
		const char* nameE;
	};

	// The mapping cannot be reversed: the old numbers 256 and 257 both lead to 0xB001. Four rows
	// (258, 6671, 6672 and 6673) have no new id and are kept for their names only.
	const epi_OldEntry epi_oldIdsG[] =
	{
		{ 0, 0xB000, "epi_OLD_UNUSED" },
		{ 256, 0xB001, "epi_OLD_MAIN_IMAGE" },
		{ 257, 0xB001, "epi_OLD_MAIN_BYTE_IMAGE" },
		{ 258, 0x0, "epi_OLD_BEGIN_REGULAR_IO_DATA" },
		{ 261, 0xB004, "epi_OLD_MAIN_ROI_MAP" },
		{ 262, 0xB00D, "epi_OLD_AUDIO_BUFFER" },
		{ 1024, 0xB005, "epi_OLD_MAIN_SPATIAL_GRAPH" },
		{ 1026, 0xB006, "epi_OLD_MAIN_PLAIN_GRAPH" },
		{ 2816, 0xB003, "epi_OLD_MAIN_IMAGE_INFO" },
		{ 6658, 0xB007, "epi_OLD_MAIN_POI_CLUSTER" },
		{ 6666, 0xB008, "epi_OLD_USER_DATA" },
		{ 6667, 0xB009, "epi_OLD_USER1" },
		{ 6668, 0xB00A, "epi_OLD_USER2" },
		{ 6669, 0xB00B, "epi_OLD_USER3" },
		{ 6670, 0xB00C, "epi_OLD_MAIN_CUE" },
		{ 6671, 0x0, "epi_OLD_END_REGULAR_IO_DATA" },
		{ 6672, 0x0, "epi_OLD_MAIN_LEFT_BYTE_IMAGE" },
		{ 6673, 0x0, "epi_OLD_MAIN_RIGHT_BYTE_IMAGE" },
		{ 6674, 0xB201, "epi_OLD_TEMP_IMAGE" },
		{ 6675, 0xB202, "epi_OLD_ALPHA_MASK" },
		{ 6676, 0xB203, "epi_OLD_SEGM_IMAGE" },
		{ 6677, 0xB204, "epi_OLD_TEMP_IMAGE_INFO" },
		{ 6678, 0xB205, "epi_OLD_IMAGE_TRAFO_OBJ_LIST" },
		{ 6679, 0xB206, "epi_OLD_IMAGE_TRAFO_DCR_OBJ_LIST" },
		{ 6680, 0xB207, "epi_OLD_SPATIAL_GRAPH_OBJ_LIST" },
		{ 6681, 0xB208, "epi_OLD_TEMP_SPATIAL_GRAPH" },
		{ 6682, 0xB209, "epi_OLD_AUX1_PLAIN_GRAPH" },
		{ 6683, 0xB20A, "epi_OLD_AUX2_PLAIN_GRAPH" },
		{ 6684, 0xB20B, "epi_OLD_AUX1_SPATIAL_GRAPH" },
		{ 6685, 0xB20C, "epi_OLD_AUX2_SPATIAL_GRAPH" },
		{ 6686, 0xB20D, "epi_OLD_MAIN_JET_ARR" },
		{ 6687, 0xB20E, "epi_OLD_MAIN_COM_RESULT" },
		{ 6688, 0xB20F, "epi_OLD_MODALITY_LIST" },
		{ 6689, 0xB210, "epi_OLD_MAIN_ROI" },
		{ 6690, 0xB211, "epi_OLD_TEMP_POI_CLUSTER" },
		{ 6691, 0xB212, "epi_OLD_MAIN_CONF_ARR" },
		{ 6692, 0xB213, "epi_OLD_TEMP_CONF_ARR" },
		{ 6693, 0xB214, "epi_OLD_MAIN_SIZE_ARR" },
		{ 6694, 0xB215, "epi_OLD_TEMP_SIZE_ARR" },
		{ 6695, 0xB216, "epi_OLD_MAIN_IMAGE_TRAFO_DCR" },
		{ 6696, 0xB217, "epi_OLD_TEMP_ALT" },
	};
}
// Returns a pointer into the constant table, so the caller must not free it and it stays valid for
// the whole run.
const char* epi_name( epi_DCRID dcrIdA )
{
	const epi_NameEntry* eL = epi_find( epi_dcrNamesG, epi_count( epi_dcrNamesG ), uint32( dcrIdA ) );
	if( eL == nullptr ) throw ert_Error( "const char* epi_name( epi_DCRID dcrIdA ): unhandled type value '%lu'", ( unsigned long )dcrIdA );
	return eL->nameE;
}

// Accepts the identifier or an alias: "epi_MAIN_CUE" and "MainCue" both give 0xB00C. Parsing and
// naming again may change the text, as "epi_FACE_POSE_INFO" gives 0xB015, whose name is
// "epi_POSE_INFO".
epi_DCRID epi_dcrId( const char* nameA )
{
	const epi_NameEntry* eL = epi_find( epi_dcrNamesG, epi_count( epi_dcrNamesG ), nameA );
	if( eL == nullptr ) eL = epi_find( epi_dcrAliasesG, epi_count( epi_dcrAliasesG ), nameA );
	// Null reaches this point as well, since both searches return null for it; it is replaced by
	// an empty text because the format expects a string.
	if( eL == nullptr ) throw ert_Error( "epi_DCRID epi_dcrId( const char* nameA ): could not parse '%s'", nameA == nullptr ? "" : nameA );
	return epi_DCRID( eL->valueE );
}

namespace
{
	// Null means that the number is unknown, which differs from a row whose new id is 0.
	const epi_OldEntry* epi_findOld( uint32 oldA )
	{
		for( const epi_OldEntry& eL : epi_oldIdsG )
			if( eL.oldE == oldA ) return &eL;
		return nullptr;
	}
}

// Works for each old number in the table, whether or not it has a new id.
const char* epi_name( epi_OldDCRID oldDcrIdA )
{
	const epi_OldEntry* eL = epi_findOld( uint32( oldDcrIdA ) );
	if( eL == nullptr ) throw ert_Error( "const char* epi_name( epi_OldDCRID oldDcrIdA ): unhandled type value '%lu'", ( unsigned long )oldDcrIdA );
	return eL->nameE;
}

// Converts an old item number, for example 6674 to 0xB201. A row with new id 0, such as 258, is
// refused just like an unknown number, because 0 is no carrier item id.
epi_DCRID epi_dcrId( epi_OldDCRID idA )
{
	const epi_OldEntry* eL = epi_findOld( uint32( idA ) );
	// For a number in no row, epi_name() itself throws while the arguments of this error are
	// built, so the caller gets the message of epi_name(); the text here appears for known numbers
	// without a new id.
	if( eL == nullptr || eL->newE == 0 )
		throw ert_Error( "epi_DCRID epi_dcrId( epi_OldDCRID idA ): cannot convert old dcr id value '%i' '%s'", int32( idA ), epi_name( idA ) );
	return epi_DCRID( eL->newE );
}

// ---------------------------------------------------------------- small enumerations

namespace
{
	// Used for naming only, so it has no alias table beside it.
	const epi_NameEntry epi_dataFlowNamesG[] =
	{
		{ 1, "epi_DATA_SOURCE" }, { 2, "epi_DATA_SINK" }, { 3, "epi_DATA_PROCESS" }, { 4, "epi_DATA_CONTAINER" }
	};

	const epi_NameEntry epi_actionNamesG[] = { { 1, "epi_WAIVE" }, { 2, "epi_ENFORCE" }, { 3, "epi_FALLBACK" } };
	// An alias table must have as many rows as its name table, because epi_parse() takes both with
	// the same length N; a row added to just one of them does not compile.
	const epi_NameEntry epi_actionAliasesG[] = { { 1, "Waive" }, { 2, "Enforce" }, { 3, "Fallback" } };

	const epi_NameEntry epi_sectionNamesG[] =
	{
		{ 1, "epi_SMOOTH_GRAPH_BOUNDING_BOX" }, { 2, "epi_GRAPH_BOUNDING_BOX" }, { 3, "epi_BOUNDING_BOX" },
		{ 4, "epi_WHOLE_IMAGE" }, { 5, "epi_BOUNDING_POLYGON" }, { 6, "epi_POI_BOUNDING_BOX" }
	};
	// The aliases are the identifiers without prefix and underscores, in mixed case; the values
	// must agree with the table above, as nothing compares the two.
	const epi_NameEntry epi_sectionAliasesG[] =
	{
		{ 1, "SmoothGraphBoundingBox" }, { 2, "GraphBoundingBox" }, { 3, "BoundingBox" },
		{ 4, "WholeImage" }, { 5, "BoundingPolygon" }, { 6, "PoiBoundingBox" }
	};

	const epi_NameEntry epi_listModeNamesG[] =
	{
		{ 1, "epi_SEQUENTIAL_PROCESSING" }, { 2, "epi_SELECT_HIGHEST_CONFIDENCE" }, { 3, "epi_SELECT_FIRST_APPROVAL" },
		{ 4, "epi_SELECT_HIGHEST_CONFIDENCE_MEMORY_EFFICIENT" }
	};
	const epi_NameEntry epi_listModeAliasesG[] =
	{
		{ 1, "SequentialProcessing" }, { 2, "SelectHighestConfidence" }, { 3, "SelectFirstApproval" },
		{ 4, "SelectHighestConfidenceMemoryEfficient" }
	};

	const epi_NameEntry epi_poseNamesG[] = { { 1, "epi_LINEAR_RANSAC" } };
	const epi_NameEntry epi_poseAliasesG[] = { { 1, "LinearRansac" } };

	// These two tables serve the parser epi_motionCorMode() and, through it, the input operator.
	const epi_NameEntry epi_motionNamesG[] = { { 1, "epi_STD_MOMENTUM" }, { 2, "epi_FLX_MOMENTUM" } };
	const epi_NameEntry epi_motionAliasesG[] = { { 1, "StdMomentum" }, { 2, "FlxMomentum" } };

	// Shared body of the epi_name() overloads for the small enumerations. The error text is used
	// as a format and must hold exactly one '%lu', which the cast to unsigned long matches on
	// every platform.
	template< int N > const char* epi_nameOf( const epi_NameEntry ( &tableA )[ N ], uint32 valueA, const char* errorA )
	{
		const epi_NameEntry* eL = epi_find( tableA, N, valueA );
		if( eL == nullptr ) throw ert_Error( errorA, ( unsigned long )valueA );
		return eL->nameE;
	}

	// Shared body of the parsers: identifiers first, aliases second, as in epi_dcrId(). The error
	// text must hold exactly one '%s'. The result is a bare number, which each caller converts to
	// its own enumeration.
	template< int N > uint32 epi_parse( const epi_NameEntry ( &namesA )[ N ], const epi_NameEntry ( &aliasesA )[ N ], const char* nameA, const char* errorA )
	{
		const epi_NameEntry* eL = epi_find( namesA, N, nameA );
		if( eL == nullptr ) eL = epi_find( aliasesA, N, nameA );
		if( eL == nullptr ) throw ert_Error( errorA, nameA == nullptr ? "" : nameA );
		return eL->valueE;
	}

	template< class E > esm_OutStream& epi_writeValue( esm_OutStream& outA, E valueA )
	{
		// epi_name is overloaded, so the cast is needed to pick the function for E; an enumeration
		// without such an overload fails to compile here.
		return ebs_writeEnumValue( outA, valueA, static_cast< const char* ( * )( E ) >( &epi_name ) );
	}

	// The parsers have different names and cannot be chosen from E alone, so the caller passes the
	// matching one. Its type ties it to E, and a parser of another enumeration is rejected by the
	// compiler.
	template< class E > esm_InStream& epi_readValue( esm_InStream& inA, E& valueA, E ( *parseA )( const char* ) )
	{
		return ebs_readEnumValue( inA, valueA, parseA );
	}
}

const char* epi_name( epi_DataFlowType dataFlowTypeA )
{
	return epi_nameOf( epi_dataFlowNamesG, uint32( dataFlowTypeA ), "const char* epi_name( epi_DataFlowType dataFlowTypeA ): unhandled type value '%lu'" );
}

const char* epi_name( epi_ActionType actionTypeA )
{
	return epi_nameOf( epi_actionNamesG, actionTypeA, "const char* epi_name( epi_ActionType actionTypeA ): unhandled type value '%lu'" );
}

const char* epi_name( epi_ImageSectionType imageSectionTypeA )
{
	return epi_nameOf( epi_sectionNamesG, imageSectionTypeA, "const char* epi_name( epi_ImageSectionType imageSectionTypeA ): unhandled type value '%lu'" );
}

const char* epi_name( epi_ModuleListMode moduleListModeA )
{
	return epi_nameOf( epi_listModeNamesG, moduleListModeA, "const char* epi_name( epi_ModuleListMode moduleListModeA ): unhandled type value '%lu'" );
}

const char* epi_name( epi_PoseEstMode poseEstModeA )
{
	return epi_nameOf( epi_poseNamesG, poseEstModeA, "const char* epi_name( epi_PoseEstMode poseEstModeA ): unhandled type value '%lu'" );
}

// "Enforce" and "epi_ENFORCE" both give the value 2; null or any other text throws.
epi_ActionType epi_actionType( const char* nameA )
{
	return epi_ActionType( epi_parse( epi_actionNamesG, epi_actionAliasesG, nameA, "epi_ActionType epi_actionType( const char* nameA ): could not parse '%s'" ) );
}

// Both "WholeImage" and "epi_WHOLE_IMAGE" give 4, the value that epi_name() turns back into
// "epi_WHOLE_IMAGE".
epi_ImageSectionType epi_imageSectionType( const char* nameA )
{
	return epi_ImageSectionType( epi_parse( epi_sectionNamesG, epi_sectionAliasesG, nameA,
	                                        "epi_ImageSectionType epi_imageSectionType( const char* nameA ): could not parse '%s'" ) );
}

epi_ModuleListMode epi_moduleListMode( const char* nameA )
{
	return epi_ModuleListMode( epi_parse( epi_listModeNamesG, epi_listModeAliasesG, nameA,
	                                      "epi_ModuleListMode epi_moduleListMode( const char* nameA ): could not parse '%s'" ) );
}

// With a single row in each table, "epi_LINEAR_RANSAC" and "LinearRansac" are the only texts
// accepted.
epi_PoseEstMode epi_poseEstMode( const char* nameA )
{
	return epi_PoseEstMode( epi_parse( epi_poseNamesG, epi_poseAliasesG, nameA, "epi_PoseEstMode epi_poseEstMode( const char* nameA ): could not parse '%s'" ) );
}

epi_MotionCorMode epi_motionCorMode( const char* nameA )
{
	return epi_MotionCorMode( epi_parse( epi_motionNamesG, epi_motionAliasesG, nameA,
	                                     "epi_MotionCorMode epi_motionCorMode( const char* nameA ): could not parse '%s'" ) );
}

// Each operator needs its own overload, since without one an unscoped enumeration could convert to
// an integer and be streamed by a numeric overload instead of by name.
esm_OutStream& operator<<( esm_OutStream& outA, epi_ActionType valueA ) { return epi_writeValue( outA, valueA ); }
esm_OutStream& operator<<( esm_OutStream& outA, epi_ImageSectionType valueA ) { return epi_writeValue( outA, valueA ); }
esm_OutStream& operator<<( esm_OutStream& outA, epi_ModuleListMode valueA ) { return epi_writeValue( outA, valueA ); }
esm_OutStream& operator<<( esm_OutStream& outA, epi_PoseEstMode valueA ) { return epi_writeValue( outA, valueA ); }
// Each input operator must be paired with the parser of the same enumeration, and an unknown name
// raises that parser's error.
esm_InStream& operator>>( esm_InStream& inA, epi_ActionType& valueA ) { return epi_readValue( inA, valueA, &epi_actionType ); }
esm_InStream& operator>>( esm_InStream& inA, epi_ImageSectionType& valueA ) { return epi_readValue( inA, valueA, &epi_imageSectionType ); }
esm_InStream& operator>>( esm_InStream& inA, epi_ModuleListMode& valueA ) { return epi_readValue( inA, valueA, &epi_moduleListMode ); }
esm_InStream& operator>>( esm_InStream& inA, epi_PoseEstMode& valueA ) { return epi_readValue( inA, valueA, &epi_poseEstMode ); }
esm_InStream& operator>>( esm_InStream& inA, epi_MotionCorMode& valueA ) { return epi_readValue( inA, valueA, &epi_motionCorMode ); }
