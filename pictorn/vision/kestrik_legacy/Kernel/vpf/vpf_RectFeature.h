#ifndef VPF_RECTFEATURE_H
#define VPF_RECTFEATURE_H

#include <vector>

#include "ebs_ObjectRef.h"
#include "vpf_Feature.h"

/** A boosted cascade of weighted rectangle sums: each filter quantises its sum into a table
 *  of activations; stages end where the reject array holds a threshold. */
class vpf_RectFeature : public vpf_Feature
{
public:
	vpf_RectFeature() = default;
	vpf_RectFeature( const vpf_RectFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	vpf_RectFeature& operator=( const vpf_RectFeature& fA ) { assign( fA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	float activity( const uint32* iPatchA, int32 iWidthA, float invDevA ) const override;
	void activities( const uint32* iPatchA, int32 iWidthA, const float* invDevA, const uint8* activeA, int32 countA, float* outA ) const override;
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	void rotateRight90() override;
	void rotateLeft90() override;
	void mirrorX() override;
	void mirrorY() override;
	virtual void assign( const vpf_RectFeature& fA );
	/** on a summed-area table of row length patch width + 1 with the stored offsets */
	virtual float tableActivity( const uint32* tableA, float invDevA ) const;

	/** a two-entry filter of a staged cascade with its corners at one table stride, packed for
	 *  evaluating several windows at once */
	struct PackedFilter
	{
		int32 rectsE;
		int32 offE[ 12 ];
		float wgtE[ 3 ];
		float thrE;
		float lowE;
		float highE;
	};

	int32 filters() const { return cntArrE.size(); }
	/** refuses arrays that do not fit each other or offsets outside the patch's table */
	void checkIntegrity( const char* signatureA ) const;

	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	int32 tblSizeE = 0;
	ebs_ShortArr idxArrE;
	ebs_ShortArr cntArrE;
	ebs_FloatArr wgtArrE;
	ebs_FloatArr thrArrE;
	ebs_FloatArr actArrE;
	ebs_FloatArr rejArrE;
	float prpTrnFprE = 1.0f;
	float prpTrnFnrE = 0.0f;
	float prpTstFprE = 1.0f;
	float prpTstFnrE = 0.0f;

private:
	/** the activation of filter kA for its sum */
	float activation( int32 kA, float sumA, bool int16IndexA ) const;
	void buildStages() const;
	/** rewrites every rectangle's corners; newStrideA the table stride after the move */
	template< class MoveT > void moveCorners( MoveT moveA, const int32 orderA[ 4 ] );
	void dropCaches();

	mutable int32 cachedStrideE = -1;
	mutable std::vector< int32 > offsetsE;
	mutable bool stagesBuiltE = false;
	mutable std::vector< int32 > stageFiltersE;
	mutable std::vector< float > stageThrE;
	mutable std::vector< uint32 > scratchE;

	/** packs the filters for stride iWidthA; false when the cascade has no such form (no
	 *  stages, tables other than two entries, more than three rectangles in a filter) */
	bool packFilters( int32 iWidthA ) const;
	mutable int32 packedStrideE = -1;
	mutable bool packableE = true;
	mutable std::vector< PackedFilter > packedE;
};

/** Refines the roll of a window with features trained at 0, 90/n, ..., (n - 1) 90/n degrees,
 *  turned by quarter turns for the other angles. */
class vpf_RollEstimator : public ebs_Object
{
public:
	vpf_RollEstimator() = default;
	vpf_RollEstimator( const vpf_RollEstimator& eA ) : ert_RefCounter(), ebs_Object(), featureArrE( eA.featureArrE ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** the candidate angle (degrees) whose feature answers strongest within half the range of rollMidA */
	float estimate( const uint32* iPatchA, int32 iWidthA, float invDevA, float rollMidA, float rollRangeA, float* bestActA ) const;

	ebs_ObjectArr featureArrE;

private:
	float angleActivity( int32 iA, const uint32* iPatchA, int32 iWidthA, float invDevA ) const;
	mutable ebs_ObjectPtr workE;
};

/** The packed fixed-point form of a rectangle feature; integer arithmetic apart from the
 *  scales at the start and the end. */
class vpf_CompactRectFeature : public vpf_Feature
{
public:
	vpf_CompactRectFeature() = default;
	vpf_CompactRectFeature( const vpf_CompactRectFeature& fA ) : ert_RefCounter(), vpf_Feature() { assign( fA ); }
	explicit vpf_CompactRectFeature( const ebs_Object& objectA ) { operator=( objectA ); }
	vpf_CompactRectFeature& operator=( const vpf_CompactRectFeature& fA ) { assign( fA ); return *this; }
	using vpf_Feature::activity;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	float activity( const uint32* iPatchA, int32 iWidthA, float invDevA ) const override;
	float activity( const uint8* patchA, int32 imageWidthA, float avgA, float invDevA ) const override;
	void rotateRight90() override;
	void rotateLeft90() override;
	void mirrorX() override;
	void mirrorY() override;
	virtual void assign( const vpf_CompactRectFeature& fA );
	/** the conversion */
	virtual vpf_CompactRectFeature& operator=( const vpf_RectFeature& rectFeatureA );

	/** refuses packed data whose counts do not add up or whose rectangles leave the patch */
	void checkIntegrity( const char* signatureA ) const;

	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	int32 tblSizeE = 0;
	ebs_ShortArr dataE;
	float actAdjustE = 0.0f;

private:
	/** (x, y, w, h) -> the moved rectangle for every rectangle of the data */
	template< class MoveT > void moveRects( const char* signatureA, MoveT moveA );
};

#endif
