#ifndef VBF_LOCALSCANNER_H
#define VBF_LOCALSCANNER_H

#include <vector>

#include "ebs_Arrays.h"
#include "eim_ByteImage.h"
#include "ets_Shapes.h"
#include "vbf_Feature.h"

/** Scans one grey image reduced by 2^scaleExp as a box-contrast bit image of exactly the
 *  reduced size (no border, no scale steps); every sub-pixel phase of the reduction can be
 *  scanned in turn. Positions are numbered row by row within the region. */
class vbf_LocalScanner : public ebs_Object
{
public:
	/** the largest reduction exponent (the phase count 4^scaleExp stays small) */
	static constexpr int32 maxScaleExp = 4;

	vbf_LocalScanner() = default;
	vbf_LocalScanner( const vbf_LocalScanner& sA ) : ert_RefCounter(), ebs_Object() { assign( sA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the stored parameters and the bit param */
	void assign( const vbf_LocalScanner& sA );

	void assignImage( const eim_ByteImage& imageA, const vbf_BitParam& bitParamA );
	void setBitParam( const vbf_BitParam& bitParamA );
	/** the region in image pixels, clipped to the bit image */
	void setRegion( const ets_IntRect& rectA );
	void resetPosition();
	/** true when the region holds at least one patch position */
	bool hasPosition() const { return positionsPerRow() > 0 && bitY2E - bitY1E - patchHeightE > 0; }
	bool next();
	void goTo( int32 xA, int32 yA );
	void goToIndex( int32 indexA );
	/** the next sub-pixel phase of the reduction; false when all were scanned */
	bool nextPhase();
	/** the upper-left corner of the patch at a position index, in image pixels */
	ets_Float2DVec positionOfIndex( int32 indexA ) const;
	/** the index of the current position */
	int32 positionIndex() const { return ( xE - bitX1E ) + positionsPerRow() * ( yE - bitY1E ); }
	/** the window word of the current column */
	const uint32* window() const { return windowE.data() + ( xE - bitX1E ); }

	int32 x() const { return xE; }
	int32 y() const { return yE; }
	int32 phaseX() const { return phaseXE; }
	int32 phaseY() const { return phaseYE; }
	int32 bitWidth() const { return bitWidthE; }
	int32 bitHeight() const { return bitHeightE; }
	/** pixel ( x, y ) of the bit image */
	bool bit( int32 xA, int32 yA ) const { return ( ( bitsE[ size_t( ( yA >> 5 ) * bitWidthE + xA ) ] >> ( yA & 31 ) ) & 1u ) != 0; }
	const vbf_BitParam& bitParam() const { return bitParamE; }
	const eim_ByteImage& reducedImage() const { return reducedE; }
	int32 scaleExp() const { return scaleExpE; }

	// stored parameters
	int32 patchWidthE = 24;
	int32 patchHeightE = 24;
	int32 scaleExpE = 0;

private:
	int32 positionsPerRow() const { return bitX2E - bitX1E - patchWidthE; }
	void checkParameters( const char* signatureA ) const;
	void reduce();
	void createBitImage();
	void regionToBits();
	void loadWindow();

	vbf_BitParam bitParamE;
	eim_ByteImage imageE;
	eim_ByteImage reducedE;
	int32 phaseXE = 0;
	int32 phaseYE = 0;
	std::vector< uint32 > bitsE;
	std::vector< uint32 > windowE;
	int32 bitWidthE = 0;
	int32 bitHeightE = 0;
	int32 xE = 0;
	int32 yE = 0;
	ets_IntRect regionE;
	int32 bitX1E = 0, bitY1E = 0, bitX2E = 0, bitY2E = 0;
};

/** The candidates of one node over the bit-image levels of a sequential search and the
 *  node's best position and score. */
class vbf_LocalScanInfo : public ebs_Object
{
public:
	vbf_LocalScanInfo() = default;
	vbf_LocalScanInfo( const vbf_LocalScanInfo& iA ) : ert_RefCounter(), ebs_Object() { assign( iA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void assign( const vbf_LocalScanInfo& iA );

	void reset();
	/** a level-0 candidate */
	void add( int32 indexA, float actA );
	/** candidate kA re-evaluated on a later level */
	void set( int32 levelA, int32 kA, float actA );
	/** after each level: drops the refused candidates and fixes the best position */
	void update( int32 levelA, const vbf_LocalScanner& scannerA );
	float score() const;

	ebs_IntArr idxArrE;
	ebs_FloatArr actArrE;
	int32 bestIdxE = 0;
	float bestActE = -1.0f;
	int32 bestLvlE = 0;
	int32 levelsE = 0;
	ets_Float2DVec bestPosE;
	bool weightedBestPosE = false;
};

#endif
