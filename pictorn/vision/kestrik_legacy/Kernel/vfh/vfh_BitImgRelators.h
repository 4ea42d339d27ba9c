#ifndef VFH_BITIMGRELATORS_H
#define VFH_BITIMGRELATORS_H

#include <vector>

#include "ebs_ObjectRef.h"
#include "evc_Relator.h"
#include "vfh_BitCues.h"

/** Share of grid cells in connected areas (more than two cells) of neighbours whose
 *  displacements differ by less than maxDevA: the sum of k - 2 over the areas of k cells, per
 *  cell, at most 1; 0 for an empty grid. dxA, dyA hold rowsA x colsA displacements row by row. */
float vfh_displacementScore( const std::vector< int32 >& dxA, const std::vector< int32 >& dyA, int32 colsA, int32 rowsA, int32 maxDevA );

/** Compares binarised faces by searching patches placed at the nodes of a reference graph
 *  warped onto the first face. Work state lives in the relator: one sim at a time. */
class vfh_BitImgRelator : public evc_Relator
{
public:
	vfh_BitImgRelator() {}
	vfh_BitImgRelator( const vfh_BitImgRelator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual vfh_BitImgRelator& operator=( const vfh_BitImgRelator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Relator::sim;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;

	int32 patchWidthE = 32;
	int32 searchWidthE = 96;
	int32 maxDevE = 0;
	ebs_ObjectRef refGraphE;
	int32 patchBitE = 12;
	int32 colsE = 0;
};

/** Compares binarised faces by searching 32 x 32 blocks of a fixed grid over +-32 pixels. */
class vfh_BitImgRigid32Relator : public evc_Relator
{
public:
	vfh_BitImgRigid32Relator() {}
	vfh_BitImgRigid32Relator( const vfh_BitImgRigid32Relator& relA ) : ert_RefCounter(), evc_Relator() { operator=( relA ); }
	virtual vfh_BitImgRigid32Relator& operator=( const vfh_BitImgRigid32Relator& relA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Relator::sim;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override;
	/** the score of a against b (not symmetric) */
	float sim( const vfh_BitImgCue& cue1A, const vfh_BitImgCue& cue2A ) const;

	int32 xbE = 0;
	int32 ybE = 0;
	int32 colsE = 0;
	int32 rowsE = 0;
	int32 maxDevE = 0;
	bool symmetricE = false;
};

#endif
