#ifndef RECOG_FAKES_H
#define RECOG_FAKES_H

// Test doubles of the recognition tests, registered as a small class library of their own
// (kernel library 9: stream names take its prefix "ecm_").

#include "ebs_Scalars.h"
#include "ets_FloatVec.h"
#include <vector>

#include "ets_VectorMap.h"
#include "evc_Cue.h"
#include "evc_Relator.h"
#include "vfr_FeatureVectorCreator.h"

extern ebs_ClassId rft_classIdArrG[ 7 ];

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

/** A scalar map: offset plus factor times the sum of the elements; counts its calls. */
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
		callsE++;
		float sL = 0.0f;
		for( int32 iL = 0; iL < vecA.size(); iL++ ) sL += vecA[ iL ];
		return offsetE + factorE * sL;
	}

	float offsetE = 0.0f;
	float factorE = 1.0f;
	mutable int32 callsE = 0;
};

/** A cue that is only an index into a relator's table, with a score and an image stamp. */
class rft_IdxCue : public evc_Cue
{
public:
	rft_IdxCue() {}
	explicit rft_IdxCue( int32 idxA, float scoreA = -1.0f, uint32 stampA = 0 ) : idxE( idxA ), scoreE( scoreA ), stampE( stampA ) {}
	rft_IdxCue( const rft_IdxCue& cueA ) : ert_RefCounter(), evc_Cue(), idxE( cueA.idxE ), scoreE( cueA.scoreE ), stampE( cueA.stampE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	rft_IdxCue& operator=( const rft_IdxCue& cueA )
	{
		idxE = cueA.idxE;
		scoreE = cueA.scoreE;
		stampE = cueA.stampE;
		return *this;
	}
	const ebs_ClassId& classId() const override { return rft_classIdArrG[ 3 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Cue::score;
	float score() const override { return scoreE; }
	void score( float scoreA ) override { scoreE = scoreA; }

	int32 idxE = 0;
	float scoreE = -1.0f;
	uint32 stampE = 0;
};

/** Similarities from an n x n table indexed by the cues' indices; counts its calls. */
class rft_MatrixRelator : public evc_Relator
{
public:
	rft_MatrixRelator() {}
	rft_MatrixRelator( int32 nA, float offA ) : nE( nA ), simE( size_t( nA ) * size_t( nA ), offA )
	{
		for( int32 iL = 0; iL < nA; iL++ ) simE[ size_t( iL ) * size_t( nA ) + size_t( iL ) ] = 1.0f;
	}
	rft_MatrixRelator( const rft_MatrixRelator& relA ) : ert_RefCounter(), evc_Relator(), nE( relA.nE ), simE( relA.simE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	rft_MatrixRelator& operator=( const rft_MatrixRelator& relA )
	{
		nE = relA.nE;
		simE = relA.simE;
		return *this;
	}
	const ebs_ClassId& classId() const override { return rft_classIdArrG[ 4 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_Relator::sim;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override
	{
		callsE++;
		const int32 aL = idx( cue1A ), bL = idx( cue2A );
		// cues read from damaged streams may name any index
		if( aL < 0 || bL < 0 || aL >= nE || bL >= nE ) return 0.0f;
		return simE[ size_t( aL ) * size_t( nE ) + size_t( bL ) ];
	}
	using evc_Relator::imageStamp;
	uint32 imageStamp( const evc_Cue& cueA ) const override { return static_cast< const rft_IdxCue& >( cueA ).stampE; }
	/** sets the similarity of i and j both ways */
	void set( int32 iA, int32 jA, float simA )
	{
		simE[ size_t( iA ) * size_t( nE ) + size_t( jA ) ] = simA;
		simE[ size_t( jA ) * size_t( nE ) + size_t( iA ) ] = simA;
	}

	int32 nE = 0;
	std::vector< float > simE;
	mutable int64 callsE = 0;

private:
	static int32 idx( const evc_Cue& cueA ) { return static_cast< const rft_IdxCue& >( cueA ).idxE; }
};

/** A flag operator: true from a threshold up. */
class rft_ThresholdFlag : public ets_FlagOperator
{
public:
	rft_ThresholdFlag() {}
	explicit rft_ThresholdFlag( float thrA ) : thrE( thrA ) {}
	rft_ThresholdFlag( const rft_ThresholdFlag& flagA ) : ert_RefCounter(), ets_FlagOperator(), thrE( flagA.thrE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	rft_ThresholdFlag& operator=( const rft_ThresholdFlag& flagA )
	{
		thrE = flagA.thrE;
		return *this;
	}
	const ebs_ClassId& classId() const override { return rft_classIdArrG[ 5 ]; }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	bool map( float valA ) const override { return valA >= thrE; }

	float thrE = 0.0f;
};

/** Cosines of stored vectors (dim values each), indexed by the cues' indices. */
class rft_VectorRelator : public evc_Relator
{
public:
	rft_VectorRelator() {}
	rft_VectorRelator( const rft_VectorRelator& relA ) : ert_RefCounter(), evc_Relator(), dimE( relA.dimE ), vecE( relA.vecE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	rft_VectorRelator& operator=( const rft_VectorRelator& relA )
	{
		dimE = relA.dimE;
		vecE = relA.vecE;
		return *this;
	}
	const ebs_ClassId& classId() const override { return rft_classIdArrG[ 6 ]; }
	using evc_Relator::sim;
	float sim( const evc_Cue& cue1A, const evc_Cue& cue2A ) const override
	{
		return sim( static_cast< const rft_IdxCue& >( cue1A ).idxE, static_cast< const rft_IdxCue& >( cue2A ).idxE );
	}
	float sim( int32 aA, int32 bA ) const
	{
		const float* pL = &vecE[ size_t( aA ) * size_t( dimE ) ];
		const float* qL = &vecE[ size_t( bA ) * size_t( dimE ) ];
		float sL = 0.0f;
		for( int32 dL = 0; dL < dimE; dL++ ) sL += pL[ dL ] * qL[ dL ];
		return sL;
	}

	int32 dimE = 0;
	std::vector< float > vecE;
};

	/** a relator that computes nothing until an outside plugin is handed to it */
	struct WaitingRelator : rft_MatrixRelator
	{
		WaitingRelator( int32 nA, float offA ) : rft_MatrixRelator( nA, offA ) {}
		bool needsPlugin() const override { return pluginE == nullptr; }
		void setPlugin( ebs_Object* pluginA ) override { pluginE = pluginA; }
		ebs_Object* pluginE = nullptr;
	};

#endif
