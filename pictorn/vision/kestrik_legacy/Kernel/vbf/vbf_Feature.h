#ifndef VBF_FEATURE_H
#define VBF_FEATURE_H

#include "ebs_Arrays.h"
#include "ebs_Collections.h"
#include "ebs_Object.h"
#include "ebs_Scalars.h"
#include "ebs_String.h"

/** Scores one patch of a column-packed bit image: window word c holds patch column c, its
 *  bit b the pixel b rows below the patch's top row. */
class vbf_Feature : public ebs_Object
{
public:
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual int32 patchWidth() const = 0;
	virtual int32 patchHeight() const = 0;
	virtual float activity( const uint32* windowA ) const = 0;
};

/** the set bits of a word (byte table) */
int32 vbf_bitCount( uint32 wordA );

/** A feature with its patch size as its first two fields. */
class vbf_SizedFeature : public vbf_Feature
{
public:
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }

	int32 patchWidthE = 0;
	int32 patchHeightE = 0;

protected:
	/** refuses a size outside 0..maxWidth x 0..32 (minHeightA applies when the patch is not empty) */
	void checkSize( const char* signatureA, int32 minHeightA ) const;
};

/** Stages evaluated in order with early rejection; a position passing all scores half the mean margin. */
class vbf_Cascade : public vbf_Feature
{
public:
	vbf_Cascade() = default;
	vbf_Cascade( const vbf_Cascade& cA ) : ert_RefCounter(), vbf_Feature() { assign( cA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	float activity( const uint32* windowA ) const override;
	void assign( const vbf_Cascade& cA );

	int32 stages() const { return featureArrE.size(); }
	/** the activity of the first min(stagesA, stages()) stages as a cascade of their own */
	virtual float activity( const uint32* windowA, int32 stagesA ) const;
	const vbf_Feature& stage( int32 indexA ) const { return static_cast< const vbf_Feature& >( featureArrE.object( indexA ) ); }

	ebs_ObjectArr featureArrE;
	ebs_FloatArr thrArrE;
	ebs_String infoE;

protected:
	/** the stage weight; 1 in a cascade */
	virtual float weight( int32 ) const { return 1.0f; }
	void checkStages( const char* signatureA ) const;
};

/** A cascade whose stage margins are weighted. */
class vbf_Sequence : public vbf_Cascade
{
public:
	vbf_Sequence() = default;
	vbf_Sequence( const vbf_Sequence& sA ) : ert_RefCounter(), vbf_Cascade() { assign( sA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void assign( const vbf_Sequence& sA );

	ebs_FloatArr wgtArrE;
	ebs_StringList infoListE;

protected:
	float weight( int32 iA ) const override { return wgtArrE.size() > 0 ? wgtArrE[ iA ] : 1.0f; }
};

/** Masked Hamming distances to stored patterns, one vote per stage. */
class vbf_FullFeature : public vbf_SizedFeature
{
public:
	vbf_FullFeature() = default;
	vbf_FullFeature( const vbf_FullFeature& fA ) : ert_RefCounter(), vbf_SizedFeature() { assign( fA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float activity( const uint32* windowA ) const override;
	void assign( const vbf_FullFeature& fA );

	/** per stage and column the mask word, then the pattern word */
	ebs_IntArr mpArrE;
	ebs_ShortArr thrArrE;
	ebs_FloatArr ffcArrE;
};

/** Full-word Hamming distances to stored patterns, integer votes. */
class vbf_CoverFeature : public vbf_SizedFeature
{
public:
	vbf_CoverFeature() = default;
	vbf_CoverFeature( const vbf_CoverFeature& fA ) : ert_RefCounter(), vbf_SizedFeature() { assign( fA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float activity( const uint32* windowA ) const override;
	void assign( const vbf_CoverFeature& fA );

	ebs_IntArr ptnArrE;
	/** per stage the threshold, then the factor */
	ebs_ShortArr tfcArrE;
	float activityFactorE = 0.0f;
};

/** Eight bits of one column (1x8) or four rows of two columns (2x4) against byte patterns. */
class vbf_LooseFeature : public vbf_SizedFeature
{
public:
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	float activity( const uint32* windowA ) const override;

	/** triples (column | row shift << 8, pattern | threshold << 8, factor) */
	ebs_ShortArr dataE;
	float activityFactorE = 0.0f;

protected:
	/** the eight compared bits of a triple */
	virtual uint32 bits( const uint32* windowA, int32 columnA, int32 shiftA ) const = 0;
	/** the columns a triple reads beyond its own */
	virtual int32 extraColumns() const = 0;
	void assignLoose( const vbf_LooseFeature& fA );
};

class vbf_Loose1x8Feature : public vbf_LooseFeature
{
public:
	vbf_Loose1x8Feature() = default;
	vbf_Loose1x8Feature( const vbf_Loose1x8Feature& fA ) : ert_RefCounter(), vbf_LooseFeature() { assign( fA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	void assign( const vbf_Loose1x8Feature& fA ) { assignLoose( fA ); }

protected:
	uint32 bits( const uint32* windowA, int32 columnA, int32 shiftA ) const override
	{
		return shiftA >= 32 ? 0u : windowA[ columnA ] >> shiftA;
	}
	int32 extraColumns() const override { return 0; }
};

class vbf_Loose2x4Feature : public vbf_LooseFeature
{
public:
	vbf_Loose2x4Feature() = default;
	vbf_Loose2x4Feature( const vbf_Loose2x4Feature& fA ) : ert_RefCounter(), vbf_LooseFeature() { assign( fA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	void assign( const vbf_Loose2x4Feature& fA ) { assignLoose( fA ); }

protected:
	uint32 bits( const uint32* windowA, int32 columnA, int32 shiftA ) const override
	{
		if( shiftA >= 32 ) return 0u;
		return ( ( windowA[ columnA + 1 ] >> shiftA ) << 4 ) | ( ( windowA[ columnA ] >> shiftA ) & 15u );
	}
	int32 extraColumns() const override { return 1; }
};

/** The radii of the box-contrast bit image. */
class vbf_BitParam : public ebs_Object
{
public:
	vbf_BitParam() = default;
	vbf_BitParam( int32 outerA, int32 innerA ) : outerRadiusE( outerA ), innerRadiusE( innerA ) {}
	vbf_BitParam( const vbf_BitParam& pA ) : ert_RefCounter(), ebs_Object(), outerRadiusE( pA.outerRadiusE ), innerRadiusE( pA.innerRadiusE ) {}
	vbf_BitParam& operator=( const vbf_BitParam& pA ) { outerRadiusE = pA.outerRadiusE; innerRadiusE = pA.innerRadiusE; return *this; }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 outerRadiusE = 1;
	int32 innerRadiusE = 0;
};

/** refuses a member that is missing or not a vbf_Feature (signatureA names the reader) */
void vbf_checkFeature( const ebs_Object* objectA, const char* signatureA );
/** the element's class id record of the vbf table */
const ebs_ClassId& vbf_classId( uint32 idA );

#endif
