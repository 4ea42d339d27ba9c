#ifndef VLF_COMPACT_H
#define VLF_COMPACT_H

// The compact atom cascades of the local-feature detectors: quad, rect and wave atoms on
// the single-entry integral images of a vlf_Patch. The atoms keep the fields and the
// geometry (turns and mirrors) of their patch-cascade twins and add their own stream
// forms and evaluation.

#include <vector>

#include "vcf_Feature.h"
#include "vlf_Feature.h"
#include "vlf_Records.h"

/** A rectangle atom: one of 19 fixed patterns of equal cells. */
struct vlf_CompactRectData : vcf_RectData
{
	int32 type() const { return shape(); }
	void type( int32 typeA ) { shapeColor = uint8( typeA << 2 ); }
	/** the pattern value times arg weight (32-bit) */
	int32 patternValue( const vlf_Patch& patchA ) const;
	/** act[bin] << act shift for the patch's contrast factor */
	int64 activation( const vlf_Patch& patchA, int32 factorA ) const;
	void write( esm_OutStream& outA ) const;
	void read( esm_InStream& inA );
};

/** A quad atom: a 4 x 4 grid of cells counted +1 or -1, normalised by its own area. */
struct vlf_CompactQuadData : vcf_QuadData
{
	float argument( const vlf_Patch& patchA, float minVarA ) const;
	float activity( const vlf_Patch& patchA, float minVarA ) const;
	void write( esm_OutStream& outA ) const;
	void read( esm_InStream& inA );
};

/** A wave atom: the energy of a windowed plane wave over cols x cols cells. */
struct vlf_CompactWaveData : vcf_WaveData
{
	float argument( const vlf_Patch& patchA, float minVarA ) const;
	float activity( const vlf_Patch& patchA, float minVarA ) const;
	void write( esm_OutStream& outA ) const;
	void read( esm_InStream& inA );
};

/** bin of vA among 15 ascending limits, searched downwards from 15 in four steps */
int32 vlf_bin( int64 vA, const uint8* thrA );

/** The fields, cascade, moves and stream frame shared by the three compact features. */
template< class AtomT >
class vlf_CompactFeature : public vlf_Feature
{
public:
	int32 atoms() const override { return int32( atomsE.size() ); }
	int32 stages() const override { return stageSizeArrE.size(); }
	int32 activeStages() const override { return activeStagesE; }
	const vlf_Specs& specs() const override { return specsE; }
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	void specs( const vlf_Specs& specsA ) override { specsE = specsA; }
	void activeStages( int32 stagesA ) override { activeStagesE = std::max( 0, std::min( stagesA, stages() ) ); }
	void resetActiveStages() override { activeStagesE = stages(); }
	void checkIntegrity() const override;
	using vlf_Feature::evaluate;
	void roll( float angleA ) override;
	void mirror( float angleA ) override;

	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	float minVarianceE = 0.0f;
	ebs_ShortArr stageSizeArrE;
	ebs_FloatArr rejThrArrE;
	ebs_FloatArr fprArrE;
	vlf_Specs specsE;
	int32 activeStagesE = 0;
	std::vector< AtomT > atomsE;

protected:
	void assignFields( const vlf_CompactFeature& fA );
	void writeHead( esm_OutStream& outA, int32 versionA ) const;
	int32 readHead( esm_InStream& inA, int32 versionA );
	/** rej thr arr, fpr arr, specs, active stages and the atoms */
	void writeTail( esm_OutStream& outA ) const;
	void readTail( esm_InStream& inA, const char* signatureA, int32 textBytesA, int32 binaryBytesA );

public:
	/** the atoms of the active stages */
	int32 activeAtoms() const;

protected:
	/** called after the atoms were read, before the integrity test */
	virtual void atomsRead() {}
};

/** A cascade of rectangle atoms normalised once per patch. */
class vlf_CompactRectFeature : public vlf_CompactFeature< vlf_CompactRectData >
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	float activity( const vlf_Patch& patchA ) const override;
	int32 evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const override;
	int32 evaluate( const vlf_Patch& patchA, float invSigmaA ) const override;
	int32 evaluate( const vlf_Patch& patchA, float invSigmaA, vlf_Opinion& opinionA ) const override;
	using vlf_Feature::evaluate;

	/** ground variance + the patch's measured variance */
	float variance( const vlf_Patch& patchA ) const;

	float invAreaE = 0.0f;
	float groundVarianceE = 0.0f;

private:
	int32 cascade( const vlf_Patch& patchA, int32 factorA, vlf_Opinion& opinionA ) const;
};

/** A cascade of quad atoms. */
class vlf_CompactQuadFeature : public vlf_CompactFeature< vlf_CompactQuadData >
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float activity( const vlf_Patch& patchA ) const override;
	int32 evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const override;
	using vlf_Feature::evaluate;
};

/** A cascade of wave atoms that may accept early. */
class vlf_CompactWaveFeature : public vlf_CompactFeature< vlf_CompactWaveData >
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void checkIntegrity() const override;
	float activity( const vlf_Patch& patchA ) const override;
	int32 evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const override;
	using vlf_Feature::evaluate;

	/** sets the grid size of the feature and its atoms */
	void cols( int32 colsA );

	int32 colsE = 1;
	ebs_FloatArr accThrArrE;

protected:
	void atomsRead() override { cols( colsE ); }
};

#endif
