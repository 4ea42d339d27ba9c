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
	/** the table entries (or weights) evaluation reads; -1 for a layout without a table */
	virtual int64 requiredTable() const { return -1; }
	/** the smallest patch height the layout works with */
	virtual int32 minHeight() const { return 1; }

	/** the fields of the stream form after the patch size, in their order */
	enum Form { plainForm, shiftForm, tableForm, patternTableForm, weightForm, layersForm, compactedForm };
	virtual Form form() const { return plainForm; }
	virtual int32 version() const { return 100; }

	ebs_IntArr dataArrE;
	float activityFactorE = 0.0f;
	/** per group position the 16-entry tables, or the per-row weights */
	ebs_ShortArr tableE;
	/** the threshold words of the weighted layouts */
	ebs_IntArr thrWordsE;
	float wShiftE = 0.0f;
	int32 sumOffsE = 0;
	int32 layersE = 1;
	int16 xOffE = 0;
	int16 yOffE = 0;

protected:
	const uint32* words() const { return reinterpret_cast< const uint32* >( dataArrE.data() ); }
	void readFields( esm_InStream& inA, Form formA );
	/** refuses data that does not fit the patch size */
	void checkWords() const;
};

/** the class frame of one layout: class id, class-checked assignment */
template< uint32 IdT > class vbf_LayoutFeature : public vbf_WordFeature
{
public:
	const ebs_ClassId& classId() const override { return vbf_classId( IdT ); }
};

/** a layout class; MoreT declares what it adds (its table size, its stream form) */
#define VBF_LAYOUT_FEATURE( NameT, MoreT ) \
	class NameT : public vbf_LayoutFeature< NameT##_ID > \
	{ \
	public: \
		NameT() = default; \
		using vbf_WordFeature::operator=; \
		NameT( const NameT& fA ) : ert_RefCounter(), vbf_LayoutFeature< NameT##_ID >() { assignWords( fA ); } \
		float activity( const uint32* windowA ) const override; \
		int64 requiredWords() const override; \
		int32 minHeight() const override; \
		MoreT \
	};
#define VBF_FORMED( FormT ) int64 requiredTable() const override; Form form() const override { return FormT; }

#include "vbf_Init.h"

VBF_LAYOUT_FEATURE( vbf_L00Tld1x1Ftr, )
VBF_LAYOUT_FEATURE( vbf_L01Tld1x1Ftr, )
VBF_LAYOUT_FEATURE( vbf_L01Raa2x2Ftr, )
VBF_LAYOUT_FEATURE( vbf_L01Rao2x2Ftr, )
VBF_LAYOUT_FEATURE( vbf_L01Roo2x2Ftr, )
VBF_LAYOUT_FEATURE( vbf_L01Sum2x2Ftr, )
VBF_LAYOUT_FEATURE( vbf_L01Tld2x4Ftr, )
VBF_LAYOUT_FEATURE( vbf_L04Tld2x4Ftr, )
VBF_LAYOUT_FEATURE( vbf_L01Dns2x4Ftr, )
VBF_LAYOUT_FEATURE( vbf_L04Dns2x4Ftr, )
VBF_LAYOUT_FEATURE( vbf_L04Dns3x3Ftr, )
VBF_LAYOUT_FEATURE( vbf_L06Dns3x3Ftr, )
VBF_LAYOUT_FEATURE( vbf_L06Dns4x4Ftr, )
VBF_LAYOUT_FEATURE( vbf_L04Dns2x2Ftr, VBF_FORMED( shiftForm ) )
VBF_LAYOUT_FEATURE( vbf_I04Dns2x2Ftr, VBF_FORMED( patternTableForm ) )
VBF_LAYOUT_FEATURE( vbf_I04Dns2x4Ftr, VBF_FORMED( tableForm ) )
VBF_LAYOUT_FEATURE( vbf_W16Dns3x3Ftr, VBF_FORMED( weightForm ) )
VBF_LAYOUT_FEATURE( vbf_W16Dns4x4Ftr, VBF_FORMED( weightForm ) )
VBF_LAYOUT_FEATURE( vbf_L06DnsNx4x4Ftr, VBF_FORMED( layersForm ) )
VBF_LAYOUT_FEATURE( vbf_L01Cpt4x4Ftr, VBF_FORMED( compactedForm ) )
VBF_LAYOUT_FEATURE( vbf_L04Cpt4x4Ftr, VBF_FORMED( compactedForm ) )
VBF_LAYOUT_FEATURE( vbf_L04Cpt6x6Ftr, VBF_FORMED( compactedForm ) )

/** Tiled 2 x 4 responses whose nibbles look up 16-entry tables; version 1.00 data kept the
 *  patterns and thresholds in two arrays, which reading interleaves. */
class vbf_I04Tld2x4Ftr : public vbf_LayoutFeature< vbf_I04Tld2x4Ftr_ID >
{
public:
	vbf_I04Tld2x4Ftr() = default;
	using vbf_WordFeature::operator=;
	vbf_I04Tld2x4Ftr( const vbf_I04Tld2x4Ftr& fA ) : ert_RefCounter(), vbf_LayoutFeature< vbf_I04Tld2x4Ftr_ID >() { assignWords( fA ); }
	esm_InStream& read( esm_InStream& inA ) override;
	float activity( const uint32* windowA ) const override;
	int64 requiredWords() const override;
	int64 requiredTable() const override;
	int32 minHeight() const override { return 4; }
	Form form() const override { return tableForm; }
	int32 version() const override { return 101; }
};

#undef VBF_LAYOUT_FEATURE
#undef VBF_FORMED

#endif
