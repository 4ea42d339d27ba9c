#ifndef VCF_FEATURE_H
#define VCF_FEATURE_H

#include <algorithm>
#include <vector>

#include "ebs_Arrays.h"
#include "ebs_Object.h"
#include "vcf_Records.h"

/** The sums of a window scan's integral image regrouped so that windows stepE pixels apart
 *  lie side by side: plane ( channel c, p ) holds, for every row, the entries of channel c of
 *  the pixels p, p + stepE, p + 2 stepE, ...; the scanned windows start at columns phaseE +
 *  multiples of stepE */
struct vcf_ScanPlanes
{
	int32 stepE = 0;
	int32 phaseE = 0;
	int32 rowsE = 0;
	/** entries per plane row */
	int32 widthE = 0;
	/** the channels held: 0 up to channelsE - 1 */
	int32 channelsE = 0;
	std::vector< int32 > dataE;

	/** from an integral image of four entries per pixel, intWidthA entries and rowsA rows; the
	 *  first channelsA channels (1 to 4) */
	void build( const int32* sumA, int32 intWidthA, int32 rowsA, int32 stepA, int32 phaseA, int32 channelsA = 4 );
};

/** One trained, pose-specific patch classifier: a cascade of stages over a window. */
class vcf_Feature : public ebs_Object
{
public:
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	/** the scan step: twice the specs' trans dev, truncated */
	virtual int32 transRange() const;
	virtual int32 patchWidth() const;
	virtual int32 patchHeight() const;
	virtual int32 atoms() const;
	virtual int32 stages() const;
	virtual int32 activeStages() const;
	virtual float fpr( int32 stagesA ) const;
	virtual const vcf_Specs& specs() const;
	virtual void specs( const vcf_Specs& specsA );
	virtual void activeStages( int32 stagesA );
	virtual void resetActiveStages();
	virtual void checkIntegrity() const;
	/** the summed activity of all atoms of the active stages */
	virtual float activity( const vcf_Patch& patchA ) const;
	/** the cascade; updates the opinion and returns its status (-1 rejected, 0 passed, 1 accepted early) */
	virtual int32 evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const;
	virtual int32 evaluate( const vcf_Patch& patchA ) const;
	/** the pre-scan forms with the window's inverse standard deviation given */
	virtual int32 evaluate( const vcf_Patch& patchA, float invSdA ) const;
	virtual int32 evaluate( const vcf_Patch& patchA, float invSdA, vcf_Opinion& opinionA ) const;
	/** readies scanEvaluate() for the windows of integral images whose rows are intWidthA
	 *  entries apart; called again whenever the feature or the row length changes */
	virtual void prepareScan( int32 intWidthA ) const;
	/** evaluate( patchA, opinionA ) on a window of the integral images prepareScan() was last
	 *  called for: the same result */
	virtual int32 scanEvaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const;
	/** scanEvaluate() of countA windows along the row, stepA pixels apart from patchA's, each
	 *  into its own reset opinion; patchA is left as it was */
	virtual void scanEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, vcf_Opinion* opinionsA ) const;
	/** the regrouped sums scanEvaluateRow() may read (windows on the planes' grid), until the
	 *  next prepareScan(); null: none */
	virtual void prepareRowScan( const vcf_ScanPlanes* planesA ) const;
	/** after prepareScan(): how many leading channels of the integral images the scan reads */
	virtual int32 scanChannels() const;
	/** how many leading channels of the working image (1 to 3) the evaluation reads */
	virtual int32 channelsRead() const;
	/** scanEvaluate() of the countA windows whose top-left pixels are ( xsA[ i ], ysA[ i ] ),
	 *  each into its own reset opinion opinionsA[ i ]; patchA's pointers address the integral
	 *  images' first pixel and are left as they were */
	virtual void scanEvaluateWindows( vcf_Patch& patchA, const int32* xsA, const int32* ysA, int32 countA, vcf_Opinion* opinionsA ) const;
	/** the pre-scan form evaluate( patch, invSdsA[ i ] ) of countA windows along the row, stepA
	 *  pixels apart from patchA's, into statusesA[ i ]; a window whose invSdsA[ i ] is not
	 *  above 0 is not evaluated (status -1); patchA is left as it was */
	virtual void preEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, const float* invSdsA, int32* statusesA ) const;
	virtual void roll( float angleA );
	virtual void mirror( float angleA );
};

/** The fields and slots shared by the cascades of one atom family. */
template< class AtomT >
class vcf_AtomFeature : public vcf_Feature
{
public:
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	int32 atoms() const override { return int32( atomsE.size() ); }
	int32 stages() const override { return stageSizeArrE.size(); }
	int32 activeStages() const override { return activeStagesE; }
	const vcf_Specs& specs() const override { return specsE; }
	void specs( const vcf_Specs& specsA ) override { specsE = static_cast< const ebs_Object& >( specsA ); }
	void activeStages( int32 stagesA ) override { activeStagesE = std::max( 0, std::min( stagesA, stages() ) ); }
	void resetActiveStages() override { activeStagesE = stages(); }
	void checkIntegrity() const override
	{
		for( const AtomT& aL : atomsE ) aL.checkIntegrity( patchWidthE, patchHeightE );
	}
	using vcf_Feature::evaluate;
	void roll( float angleA ) override;
	void mirror( float angleA ) override;

	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	float minVarianceE = 0.0f;
	ebs_ShortArr stageSizeArrE;
	ebs_FloatArr rejThrArrE;
	ebs_FloatArr fprArrE;
	vcf_Specs specsE;
	int32 activeStagesE = 0;
	std::vector< AtomT > atomsE;

protected:
	void assignFields( const vcf_AtomFeature& fA );
	/** the object header, the version and the patch size */
	void writeHead( esm_OutStream& outA ) const;
	void readHead( esm_InStream& inA );
	/** the stage sizes, rejection thresholds and the rest after them, in stream order */
	void writeStageSizes( esm_OutStream& outA ) const;
	void writeTail( esm_OutStream& outA ) const;
	void readStageSizes( esm_InStream& inA );
	/** reads the tail, checks the stage layout (an atom takes at least the bytes given) and the atoms */
	void readTail( esm_InStream& inA, const char* signatureA, int32 textBytesA, int32 binaryBytesA );
	/** number of atoms in the active stages */
	int32 activeAtoms() const;
	/** called after the atoms were read, before the integrity test */
	virtual void atomsRead() {}
};

/** Atom cascades whose atoms normalise their own block (quad and wave atoms). */
template< class AtomT >
class vcf_NormedAtomFeature : public vcf_AtomFeature< AtomT >
{
public:
	float activity( const vcf_Patch& patchA ) const override;
	int32 evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const override;
	using vcf_Feature::evaluate;

protected:
	/** the early-acceptance threshold per stage; none: no early acceptance */
	virtual const ebs_FloatArr* acceptThresholds() const { return nullptr; }
};

/** One rectangle atom: a fixed pattern of equal cells whose weighted sum is binned. */
struct vcf_RectData
{
	uint8 x = 0, y = 0, w = 0, h = 0;
	/** shape << 2 | color */
	uint8 shapeColor = 0;
	uint8 actShift = 0;
	uint16 argWeight = 0;
	int8 actArr[ 16 ] = {};
	int32 argOffset = 0;

	int32 shape() const { return shapeColor >> 2; }
	int32 color() const { return shapeColor & 3; }
	/** the pattern's extent in pixels */
	int32 extentWidth() const;
	int32 extentHeight() const;
	bool inside( int32 patchWidthA, int32 patchHeightA ) const;
	void checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const;
	/** Σ weight x cell sum on the atom's channel, from the window's integral image */
	int32 patternSum( const vcf_Patch& patchA ) const;
	/** the activity of the atom for the window's contrast factor k */
	float activity( const vcf_Patch& patchA, int32 kA ) const;

	void rotateRight( int32 patchHeightA );
	void rotateLeft( int32 patchWidthA );
	void mirrorX( int32 patchWidthA );
	void mirrorY( int32 patchHeightA );
	/** the same atom with the opposite response */
	void negate();

	void write( esm_OutStream& outA ) const;
	void read( esm_InStream& inA );
};

/** A cascade of rectangle atoms. */
class vcf_RectFeature : public vcf_AtomFeature< vcf_RectData >
{
public:
	vcf_RectFeature() = default;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	float activity( const vcf_Patch& patchA ) const override;
	int32 evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const override;
	int32 evaluate( const vcf_Patch& patchA, float invSdA, vcf_Opinion& opinionA ) const override;
	using vcf_Feature::evaluate;

	/** the window's variance on channel 0 */
	float variance( const vcf_Patch& patchA ) const;

	float invAreaE = 0.0f;

	void prepareScan( int32 intWidthA ) const override;
	int32 scanEvaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const override;
	void scanEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, vcf_Opinion* opinionsA ) const override;
	void prepareRowScan( const vcf_ScanPlanes* planesA ) const override;
	void scanEvaluateWindows( vcf_Patch& patchA, const int32* xsA, const int32* ysA, int32 countA, vcf_Opinion* opinionsA ) const override;
	/** the pre-scan form of a rect cascade normalises by the window's own variance, as
	 *  scanEvaluate() does: eight windows at a time by scanEvaluateRow() */
	void preEvaluateRow( vcf_Patch& patchA, int32 stepA, int32 countA, const float* invSdsA, int32* statusesA ) const override;
	int32 scanChannels() const override;
	int32 channelsRead() const override;

	/** an atom for one row length: its corners' offsets from the window's first entry and
	 *  their factors (scanOffsetsE, scanFactorsE from firstE on), its binning and its
	 *  activities per bin */
	struct ScanAtom
	{
		int32 firstE;
		int32 countE;
		uint32 argWeightE;
		int32 argOffsetE;
		float binActE[ 16 ];
	};

private:
	friend struct vcf_RectCascade8;
	int32 cascade( const vcf_Patch& patchA, int32 kA, vcf_Opinion& opinionA ) const;

	mutable int32 scanWidthE = -1;
	mutable std::vector< ScanAtom > scanAtomsE;
	mutable std::vector< int32 > scanOffsetsE;
	mutable std::vector< int32 > scanRowsE, scanColsE, scanChannelsE;
	mutable const vcf_ScanPlanes* scanPlanesE = nullptr;
	mutable std::vector< int32 > scanPlaneOffsetsE;
	mutable std::vector< uint32 > scanFactorsE;
	/** scanEvaluateWindows(): the windows with contrast in row order and their contrast factors */
	mutable std::vector< int32 > windowOrderE, windowKE, windowRowsE;
};

/** One quad atom: a 4 x 4 grid of signed cells whose normalised sum is binned. */
struct vcf_QuadData
{
	uint8 x = 0, y = 0, w = 0, h = 0;
	/** bit ( row * 4 + col ) set: the cell counts +1, clear: -1 */
	uint16 sig = 0;
	uint8 color = 0;
	/** weights of the 5 x 5 grid corners, derived from sig */
	int8 cornerWeights[ 25 ] = {};
	float argWeight = 0.0f;
	float argOffset = 0.0f;
	uint8 actShift = 0;
	uint8 thrArr[ 15 ] = {};
	int8 actArr[ 16 ] = {};

	/** the sign (+1 / -1) of cell ( rowA, colA ) in the signs sigA */
	static int32 getSig( const uint16* sigPtrA, int32 rowA, int32 colA );
	void setSig( int32 rowA, int32 colA, bool plusA );
	void updateCornerWeights();
	void checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const;
	/** the normalised grid response; 0 when the block's variance is at or below minVarA */
	float argument( const vcf_Patch& patchA, float minVarA ) const;
	float activity( const vcf_Patch& patchA, float minVarA ) const;

	void rotateRight( int32 patchHeightA );
	void rotateLeft( int32 patchWidthA );
	void mirrorX( int32 patchWidthA );
	void mirrorY( int32 patchHeightA );

	void write( esm_OutStream& outA ) const;
	void read( esm_InStream& inA );
};

/** A cascade of quad atoms. */
class vcf_QuadFeature : public vcf_NormedAtomFeature< vcf_QuadData >
{
public:
	vcf_QuadFeature() = default;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
};

/** One wave atom: a cols x cols grid of cells whose response to a plane wave is binned. */
struct vcf_WaveData
{
	uint8 x = 0, y = 0, w = 0, h = 0;
	/** phase increment per cell column and row; 256 is one period */
	int8 kx = 0, ky = 0;
	/** first Gaussian weight index and index step per cell; step 0: no window */
	uint8 gaussStart = 0, gaussStep = 0;
	float argWeight = 0.0f;
	float argOffset = 0.0f;
	uint8 actShift = 0;
	uint8 thrArr[ 15 ] = {};
	int8 actArr[ 16 ] = {};
	uint32 color = 0;
	/** the grid size, the feature's cols (not streamed) */
	uint8 cols = 1;

	void checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const;
	/** the squared wave response over the block's A x variance; 0 when the variance is at or below minVarA */
	float argument( const vcf_Patch& patchA, float minVarA ) const;
	float activity( const vcf_Patch& patchA, float minVarA ) const;

	void rotateRight( int32 patchHeightA );
	void rotateLeft( int32 patchWidthA );
	void mirrorX( int32 patchWidthA );
	void mirrorY( int32 patchHeightA );

	void write( esm_OutStream& outA ) const;
	void read( esm_InStream& inA );
};

/** A cascade of wave atoms that may also accept early. */
class vcf_WaveFeature : public vcf_NormedAtomFeature< vcf_WaveData >
{
public:
	vcf_WaveFeature() = default;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void checkIntegrity() const override;

	/** sets the grid size of the feature and its atoms */
	void cols( int32 colsA );

	int32 colsE = 1;
	/** early-acceptance threshold per stage */
	ebs_FloatArr accThrArrE;

protected:
	const ebs_FloatArr* acceptThresholds() const override { return &accThrArrE; }
	void atomsRead() override;
};

#endif
