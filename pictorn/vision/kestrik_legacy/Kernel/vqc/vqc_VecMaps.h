#ifndef VQC_VECMAPS_H
#define VQC_VECMAPS_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ets_FloatVec.h"
#include "ets_VectorMap.h"
#include "vop_FourierMaps.h"
#include "vqc_Init.h"

/** out = in */
class vqc_IdentityVecMap : public ets_VectorMap
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
};

/** in scaled to unit length (a zero vector stays as it is) */
class vqc_L2NormVecMap : public ets_VectorMap
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;
};

/** in times a factor */
class vqc_ScaleVecMap : public ets_VectorMap
{
public:
	vqc_ScaleVecMap() {}
	vqc_ScaleVecMap( const vqc_ScaleVecMap& mapA ) : ert_RefCounter(), ets_VectorMap() { operator=( mapA ); }
	virtual vqc_ScaleVecMap& operator=( const vqc_ScaleVecMap& mapA ) { factorE = mapA.factorE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	float factorE = 1.0f;
};

/** in plus a fixed vector */
class vqc_AddVecMap : public ets_VectorMap
{
public:
	vqc_AddVecMap() {}
	vqc_AddVecMap( const vqc_AddVecMap& mapA ) : ert_RefCounter(), ets_VectorMap() { operator=( mapA ); }
	virtual vqc_AddVecMap& operator=( const vqc_AddVecMap& mapA ) { vecE = mapA.vecE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	ets_FloatVec vecE;
};

/** the elements offs ... offs + size - 1 of in (size -1: to the end) */
class vqc_SubVecMap : public ets_VectorMap
{
public:
	vqc_SubVecMap() {}
	vqc_SubVecMap( const vqc_SubVecMap& mapA ) : ert_RefCounter(), ets_VectorMap() { operator=( mapA ); }
	virtual vqc_SubVecMap& operator=( const vqc_SubVecMap& mapA ) { offsE = mapA.offsE; sizeE = mapA.sizeE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	int32 offsE = 0;
	int32 sizeE = -1;
};

/** averages of element pairs at distance offs (-1: half the length), optionally as angles */
class vqc_PairAvgVecMap : public ets_VectorMap
{
public:
	vqc_PairAvgVecMap() {}
	vqc_PairAvgVecMap( const vqc_PairAvgVecMap& mapA ) : ert_RefCounter(), ets_VectorMap() { operator=( mapA ); }
	virtual vqc_PairAvgVecMap& operator=( const vqc_PairAvgVecMap& mapA ) { offsE = mapA.offsE; phsAvgE = mapA.phsAvgE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	int32 offsE = -1;
	bool phsAvgE = false;
};

/** the maps of an array one after the other: the output of each is the input of the next */
class vqc_VecMapArrChnVecMap : public ets_VectorMap
{
public:
	vqc_VecMapArrChnVecMap() {}
	vqc_VecMapArrChnVecMap( const vqc_VecMapArrChnVecMap& mapA ) : ert_RefCounter(), ets_VectorMap() { operator=( mapA ); }
	virtual vqc_VecMapArrChnVecMap& operator=( const vqc_VecMapArrChnVecMap& mapA ) { vecMapArrE = mapA.vecMapArrE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	/** the maps (every element a vector map) */
	ebs_ObjectArr vecMapArrE;
};

/** the outputs of the maps of an array for the same input, one after the other */
class vqc_VecMapPrlArrVecMap : public ets_VectorMap
{
public:
	vqc_VecMapPrlArrVecMap() {}
	vqc_VecMapPrlArrVecMap( const vqc_VecMapPrlArrVecMap& mapA ) : ert_RefCounter(), ets_VectorMap() { operator=( mapA ); }
	virtual vqc_VecMapPrlArrVecMap& operator=( const vqc_VecMapPrlArrVecMap& mapA ) { vecMapArrE = mapA.vecMapArrE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	ebs_ObjectArr vecMapArrE;
};

/** removal of a sub space (the rows of an ets_FloatMat or ets_CompactMat) from in, or in itself
 *  when into sub space is set and a sub space is given (zero without one); then + adj vec */
class vqc_PrjVecMap : public ets_VectorMap
{
public:
	vqc_PrjVecMap() {}
	vqc_PrjVecMap( const vqc_PrjVecMap& mapA ) : ert_RefCounter(), ets_VectorMap() { operator=( mapA ); }
	virtual vqc_PrjVecMap& operator=( const vqc_PrjVecMap& mapA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using ets_VectorMap::map;
	const ets_VectorMap& map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const override;

	ebs_ObjectRef subSpaceE;
	bool intoSubSpaceE = true;
	ets_FloatVec adjVecE;
};

/** radially weighted Fourier magnitudes of a square image held in a float vector, in a band of
 *  frequencies, scaled to unit length: the operator library's map under this library's class id */
class vqc_Fd2AbsVecMap : public vop_Fd2AbsVecMap
{
public:
	vqc_Fd2AbsVecMap() {}
	vqc_Fd2AbsVecMap( const vqc_Fd2AbsVecMap& mapA ) : ert_RefCounter(), vop_Fd2AbsVecMap( mapA ) {}
	vqc_Fd2AbsVecMap& operator=( const vqc_Fd2AbsVecMap& mapA ) { vop_Fd2AbsVecMap::operator=( mapA ); return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
};

#endif
