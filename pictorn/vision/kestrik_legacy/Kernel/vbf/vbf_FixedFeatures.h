#ifndef VBF_FIXEDFEATURES_H
#define VBF_FIXEDFEATURES_H

// Bit features whose data words are laid out for word-parallel evaluation: the patch is
// reduced to response words (one bit per row position of a column or column group), whose
// set bits are counted, weighted by stored planes, times the activity factor.

#include "vbf_Feature.h"

/** Patch size, a data array of words and the activity factor; reading checks that the
 *  array holds exactly the words evaluation reads for the patch size. */
class vbf_WordFeature : public vbf_SizedFeature
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void assignWords( const vbf_WordFeature& fA );

	/** the data words evaluation reads for the current patch size */
	virtual int64 requiredWords() const = 0;
	/** the smallest patch height the layout works with */
	virtual int32 minHeight() const { return 1; }

	ebs_IntArr dataArrE;
	float activityFactorE = 0.0f;

protected:
	const uint32* words() const { return reinterpret_cast< const uint32* >( dataArrE.data() ); }
};

/** the class frame of one layout: class id, class-checked assignment */
template< uint32 IdT > class vbf_LayoutFeature : public vbf_WordFeature
{
public:
	const ebs_ClassId& classId() const override { return vbf_classId( IdT ); }
};

#define VBF_LAYOUT_FEATURE( NameT ) \
	class NameT : public vbf_LayoutFeature< NameT##_ID > \
	{ \
	public: \
		NameT() = default; \
		using vbf_WordFeature::operator=; \
		NameT( const NameT& fA ) : ert_RefCounter(), vbf_LayoutFeature< NameT##_ID >() { assignWords( fA ); } \
		float activity( const uint32* windowA ) const override; \
		int64 requiredWords() const override; \
		int32 minHeight() const override; \
	};

#include "vbf_Init.h"

VBF_LAYOUT_FEATURE( vbf_L00Tld1x1Ftr )
VBF_LAYOUT_FEATURE( vbf_L01Tld1x1Ftr )
VBF_LAYOUT_FEATURE( vbf_L01Raa2x2Ftr )
VBF_LAYOUT_FEATURE( vbf_L01Rao2x2Ftr )
VBF_LAYOUT_FEATURE( vbf_L01Roo2x2Ftr )
VBF_LAYOUT_FEATURE( vbf_L01Sum2x2Ftr )
VBF_LAYOUT_FEATURE( vbf_L01Tld2x4Ftr )
VBF_LAYOUT_FEATURE( vbf_L04Tld2x4Ftr )
VBF_LAYOUT_FEATURE( vbf_L01Dns2x4Ftr )
VBF_LAYOUT_FEATURE( vbf_L04Dns2x4Ftr )
VBF_LAYOUT_FEATURE( vbf_L04Dns3x3Ftr )
VBF_LAYOUT_FEATURE( vbf_L06Dns3x3Ftr )
VBF_LAYOUT_FEATURE( vbf_L06Dns4x4Ftr )

#undef VBF_LAYOUT_FEATURE

#endif
