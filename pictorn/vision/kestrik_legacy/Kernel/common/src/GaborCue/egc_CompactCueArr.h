#ifndef EGC_COMPACTCUEARR_H
#define EGC_COMPACTCUEARR_H

#include "evc_CueArr.h"
#include "egc_HomCueArr.h"

class egc_APhReducedCueArr;

/** Abs-phase jets quantised to int16 pairs: magnitude in Q14 (1.0 = 16384) and the 16-bit phase.
 *  The bank is described by its six settings. */
class egc_APhCompactCueArr : public evc_CueCollection
{
public:
	egc_APhCompactCueArr() {}
	egc_APhCompactCueArr( const egc_APhCompactCueArr& arrA ) : ert_RefCounter(), evc_CueCollection() { operator=( arrA ); }
	virtual egc_APhCompactCueArr& operator=( const egc_APhCompactCueArr& arrA );
	/** normalised and quantised jets of the array */
	egc_APhCompactCueArr& operator=( const egc_APhHomCueArr& arrA );
	/** the unpacked values of a reduced array */
	egc_APhCompactCueArr& operator=( const egc_APhReducedCueArr& arrA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_CueCollection::sim;
	using evc_CueCollection::cue;

	int32 exportSize() const override;
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;
	int32 importArr( const uint32* arrA, int32 arrSizeA ) override;
	int32 size() const override { return cuesE; }
	/** single jets cannot be lent: always throws */
	const evc_Cue& cue( int32 indexA ) const override;

	/** the six bank settings (derived from the kernels for explicit sets) */
	void setHeader( const egc_GaborParam& gaborParamA );
	/** countA jets of the bank (values not cleared) */
	void init( int32 countA, const egc_GaborParam& gaborParamA );
	/** stores jet indexA, normalised and quantised */
	void cue( int32 indexA, const evc_Cue& cueA );
	/** value j of cue c: [2 (c blockSize + j)] magnitude, [+1] phase */
	const int16* values() const { return dataE.data(); }
	int32 valueCount() const { return dataE.size(); }

	int32 blockSizeE = 0;
	int32 cuesE = 0;
	int32 levelsE = 0;
	int32 directionsE = 0;
	float maximumE = 0.0f;
	float factorE = 0.0f;
	float sigmaE = 0.0f;
	float precisionE = 0.0f;

private:
	/** the jet's values into cue indexA (normalised first) */
	void store( int32 indexA, egc_APhCue& jetA );

	ebs_ShortArr dataE;
	egc_APhCue workJetE;
};

/** The values of a compact array rounded to fewer bits and packed into 32-bit words. */
class egc_APhReducedCueArr : public evc_CueCollection
{
public:
	egc_APhReducedCueArr() {}
	egc_APhReducedCueArr( const egc_APhReducedCueArr& arrA ) : ert_RefCounter(), evc_CueCollection() { operator=( arrA ); }
	virtual egc_APhReducedCueArr& operator=( const egc_APhReducedCueArr& arrA );
	/** packs the compact values with this array's bit widths */
	egc_APhReducedCueArr& operator=( const egc_APhCompactCueArr& arrA );
	egc_APhReducedCueArr& operator=( const egc_APhHomCueArr& arrA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using evc_CueCollection::sim;
	using evc_CueCollection::cue;

	int32 exportSize() const override { return 11 + dataE.size(); }
	int32 exportArr( uint32* arrA, int32 arrSizeA ) const override;
	int32 importArr( const uint32* arrA, int32 arrSizeA ) override;
	int32 size() const override { return cuesE; }
	const evc_Cue& cue( int32 indexA ) const override;

	/** all values unpacked as (magnitude, phase) pairs */
	void extractCues( int16* arrA, int32 arrSizeA ) const;
	const ebs_IntArr& words() const { return dataE; }

	int16 absBitsE = 14;
	int16 phsBitsE = 16;
	int16 levelsE = 0;
	int16 directionsE = 0;
	float maximumE = 0.0f;
	float factorE = 0.0f;
	float sigmaE = 0.0f;
	float precisionE = 0.0f;
	int32 cuesE = 0;

private:
	ebs_IntArr dataE;
	egc_APhCue workJetE;
};

/** unpacks valueCountA codes of absBitsA + phsBitsA bits from the words (words past wordCountA read as 0) */
void egc_APhReducedCueArr_extractCues( const uint32* wordsA, int32 wordCountA, int32 valueCountA, int32 absBitsA, int32 phsBitsA,
                                       int16* dstA, int32 dstSizeA );

#endif
