#ifndef RECOG_FAKES_H
#define RECOG_FAKES_H

// Test doubles of the recognition tests, registered as a small class library of their own
// (kernel library 9: stream names take its prefix "ecm_").

#include "ebs_Scalars.h"
#include "ets_FloatVec.h"
#include "ets_VectorMap.h"
#include "vfr_FeatureVectorCreator.h"

extern ebs_ClassId rft_classIdArrG[ 3 ];

/** registers the doubles (and the recognition library) once */
void rft_init();

/** A creator answering a fixed vector and confidence; counts its calls. */
class rft_FixedCreator : public vfr_FeatureVectorCreator
{
public:
	rft_FixedCreator() {}
	rft_FixedCreator( const rft_FixedCreator& creatorA ) : ert_RefCounter(), vfr_FeatureVectorCreator() { operator=( creatorA ); }
	rft_FixedCreator( std::initializer_list< float > valuesA, float confA ) : confE( confA )
	{
		vecE.size( int32( valuesA.size() ) );
		int32 iL = 0;
		for( float vL : valuesA ) vecE[ iL++ ] = vL;
	}
	/** a vector of nA copies of valueA */
	static rft_FixedCreator filled( int32 nA, float valueA, float confA )
	{
		rft_FixedCreator cL( {}, confA );
		cL.vecE.size( nA );
		for( int32 iL = 0; iL < nA; iL++ ) cL.vecE[ iL ] = valueA;
		return cL;
	}
	using vfr_FeatureVectorCreator::operator=;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	rft_FixedCreator& operator=( const rft_FixedCreator& creatorA )
	{
		vecE = creatorA.vecE;
		confE = creatorA.confE;
		return *this;
	}
	const ebs_ClassId& classId() const override { return rft_classIdArrG[ 1 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float process( const eim_Image&, const egp_SpatialGraph&, ets_FloatVec& vecA ) const override
	{
		callsE++;
		vecA = vecE;
		return confE;
	}

	ets_FloatVec vecE;
	float confE = 1.0f;
	mutable int32 callsE = 0;
};

/** A scalar map: offset plus factor times the sum of the elements. */
class rft_LinearScalarMap : public ets_ScalarMap
{
public:
	rft_LinearScalarMap() {}
	rft_LinearScalarMap( float offsetA, float factorA ) : offsetE( offsetA ), factorE( factorA ) {}
	rft_LinearScalarMap( const rft_LinearScalarMap& mapA ) : ert_RefCounter(), ets_ScalarMap(), offsetE( mapA.offsetE ), factorE( mapA.factorE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	rft_LinearScalarMap& operator=( const rft_LinearScalarMap& mapA )
	{
		offsetE = mapA.offsetE;
		factorE = mapA.factorE;
		return *this;
	}
	const ebs_ClassId& classId() const override { return rft_classIdArrG[ 2 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float map( const ets_FloatVec& vecA ) const override
	{
		float sL = 0.0f;
		for( int32 iL = 0; iL < vecA.size(); iL++ ) sL += vecA[ iL ];
		return offsetE + factorE * sL;
	}

	float offsetE = 0.0f;
	float factorE = 1.0f;
};

#endif
