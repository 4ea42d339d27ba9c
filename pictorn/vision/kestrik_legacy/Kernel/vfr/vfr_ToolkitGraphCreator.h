#ifndef VFR_TOOLKIT_GRAPH_CREATOR_H
#define VFR_TOOLKIT_GRAPH_CREATOR_H

#include "ebs_Arrays.h"
#include "ebs_ObjectRef.h"
#include "epi_Module.h"

/** Prepares what the toolkit reads back from a face carrier: the face graph's bounding box and a
 *  toolkit graph, either chosen nodes of the face graph in a fixed order or a layout graph warped
 *  onto the face graph. */
class vfr_ToolkitGraphCreator : public epi_Module
{
public:
	vfr_ToolkitGraphCreator();
	vfr_ToolkitGraphCreator( const vfr_ToolkitGraphCreator& moduleA );
	using epi_Module::copy;

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void inProcess() const override;

	/** node ids to extract, in output order */
	ebs_IntArr idArrE;
	/** bits a selected node's bit field must all hold (0: the id alone decides) */
	uint32 groupBFMaskE;
	int32 maxNodesE;
	/** layout graph; when present it replaces the node selection */
	ebs_ObjectRef outGraphRefE;
};

#endif
