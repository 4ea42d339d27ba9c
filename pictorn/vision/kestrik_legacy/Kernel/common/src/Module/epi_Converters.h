#ifndef EPI_CONVERTERS_H
#define EPI_CONVERTERS_H

#include "ebs_BitField.h"
#include "ebs_ObjectRef.h"
#include "eim_BackgrSuppr.h"
#include "eim_Operations.h"
#include "epi_Enums.h"
#include "epi_Module.h"
#include "ets_Shapes.h"

/** Copies, shares or removes carrier items: an ordered list of ( kind, source id, destination id )
 *  actions; kind 1 copies, other kinds share the source object, destination epi_UNUSED removes. */
class epi_CopyCnv : public epi_Module
{
public:
	epi_CopyCnv();
	epi_CopyCnv( const epi_CopyCnv& cnvA ) : ert_RefCounter(), epi_Module( cnvA ) { assign( cnvA ); }
	epi_CopyCnv& operator=( const epi_CopyCnv& cnvA ) { return assign( cnvA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { actionListE.clear(); }
	void inProcess() const override;
	virtual epi_CopyCnv& assign( const epi_CopyCnv& cnvA );

	/** the text line of one action */
	ebs_String convert( const ebs_IntArr& actionA ) const;
	void addAction( int32 kindA, epi_DCRID srcA, epi_DCRID dstA );

	ert_TmplArr< ebs_IntArr > actionListE;

private:
	void parseAction( const char* lineA );
};

/** Rewrites the carrier's status word: new = ( old & status AND ) ^ status XOR. */
class epi_StatusCnv : public epi_Module
{
public:
	epi_StatusCnv();
	epi_StatusCnv( const epi_StatusCnv& cnvA ) : ert_RefCounter(), epi_Module( cnvA ) { assign( cnvA ); }
	epi_StatusCnv& operator=( const epi_StatusCnv& cnvA ) { return assign( cnvA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	virtual epi_StatusCnv& assign( const epi_StatusCnv& cnvA );

	ebs_BitField statusAndE;
	ebs_BitField statusXorE;
};

/** Makes a face upright: rotates the image by the graph's roll about the graph's centre and
 *  turns the graph back; the image information follows the corrected graph. */
class epi_PosCorCnv : public epi_Module
{
public:
	epi_PosCorCnv();
	epi_PosCorCnv( const epi_PosCorCnv& cnvA ) : ert_RefCounter(), epi_Module( cnvA ) { assign( cnvA ); }
	epi_PosCorCnv& operator=( const epi_PosCorCnv& cnvA ) { return assign( cnvA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	virtual epi_PosCorCnv& assign( const epi_PosCorCnv& cnvA );
	/** the rotation centre of the last run */
	const ets_Float3DVec& rotationCenter() const { return centerE; }

	epi_DCRID inImageIdE, inImageInfoIdE, inGraphIdE;
	epi_DCRID outImageIdE, outImageInfoIdE, outGraphIdE;

private:
	mutable ets_Float3DVec centerE;
};

/** Suppresses the background outside the face region of the grey image. */
class epi_BckSupCnv : public epi_Module
{
public:
	epi_BckSupCnv();
	epi_BckSupCnv( const epi_BckSupCnv& cnvA ) : ert_RefCounter(), epi_Module( cnvA ) { assign( cnvA ); }
	epi_BckSupCnv& operator=( const epi_BckSupCnv& cnvA ) { return assign( cnvA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	virtual epi_BckSupCnv& assign( const epi_BckSupCnv& cnvA );

	epi_ActionType actionTypeE;
	epi_ImageSectionType sectionTypeE;
	mutable eim_ToneDownBckSpp suppressionE;
	epi_DCRID inImageIdE, inImageInfoIdE, outImageIdE, outImageInfoIdE;
	ets_FloatRect subBoxE;
};

/** Equalises the grey-value histogram measured over the face region. */
class epi_HstEquCnv : public epi_Module
{
public:
	epi_HstEquCnv();
	epi_HstEquCnv( const epi_HstEquCnv& cnvA ) : ert_RefCounter(), epi_Module( cnvA ) { assign( cnvA ); }
	epi_HstEquCnv& operator=( const epi_HstEquCnv& cnvA ) { return assign( cnvA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	virtual epi_HstEquCnv& assign( const epi_HstEquCnv& cnvA );

	epi_ActionType actionTypeE;
	epi_ImageSectionType sectionTypeE;
	epi_DCRID inImageIdE, inImageInfoIdE, outImageIdE, outImageInfoIdE;
	eim_HistEqualization equalizationE;
};

/** Cuts the face region (graph, point cluster, info box or whole image, enlarged by the
 *  object size ratio) out of the byte image and resamples it to a fixed size; everything
 *  positioned on the image follows, and the region used is stored as epi_MAIN_ROI. */
class epi_CrpRszCnv : public epi_Module
{
public:
	epi_CrpRszCnv();
	epi_CrpRszCnv( const epi_CrpRszCnv& cnvA ) : ert_RefCounter(), epi_Module( cnvA ) { assign( cnvA ); }
	epi_CrpRszCnv& operator=( const epi_CrpRszCnv& cnvA ) { return assign( cnvA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void inProcess() const override;
	virtual epi_CrpRszCnv& assign( const epi_CrpRszCnv& cnvA );

	epi_ActionType actionTypeE;
	epi_ImageSectionType sectionTypeE;
	ebs_BitField groupMaskE;
	ets_FloatRect subBoxE;
	int32 widthE, heightE;
	float objectSizeRatioE;
	epi_DCRID inImageIdE, inImageInfoIdE, inGraphIdE, inPoiIdE;
	epi_DCRID outImageIdE, outImageInfoIdE, outGraphIdE, outPoiIdE;
	bool lockAspectRatioE;
	float srcWidthE, srcHeightE;
	bool cropOnlyE;

private:
	ets_FloatRect regionOfInterest( const eim_Image& imageA, float& scaleA ) const;
};

/** Estimates the transform that carries a carrier item onto a reference object, composes it
 *  with optional fixed transforms, stores it and applies it to a list of carrier items. */
class epi_AltCnv : public epi_Module
{
public:
	epi_AltCnv();
	epi_AltCnv( const epi_AltCnv& cnvA ) : ert_RefCounter(), epi_Module( cnvA ) { assign( cnvA ); }
	epi_AltCnv& operator=( const epi_AltCnv& cnvA ) { return assign( cnvA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override;
	void clear() override;
	void inProcess() const override;
	virtual epi_AltCnv& assign( const epi_AltCnv& cnvA );
	void addTransform( epi_DCRID srcA, epi_DCRID dstA );

	epi_DCRID srcRefObjIdE;
	ebs_ObjectFRef dstRefObjRefE;
	ebs_BitField groupBFE;
	ets_AltType altTypeE;
	ebs_ObjectRef preAltRefE;
	ebs_ObjectRef postAltRefE;
	epi_DCRID effAltIdE;
	ebs_IntArr srcIdArrE;
	ebs_IntArr dstIdArrE;
	int32 widthE, heightE;

private:
	ets_Float2DAlt estimate( const ebs_Object& srcA, const ebs_Object& dstA ) const;
};

/** Converts the carrier's landmark graph into another node layout: the output graph warped the
 *  way the input reference graph maps onto the carrier's graph. */
class epi_SpcGrpCnv : public epi_Module
{
public:
	epi_SpcGrpCnv();
	epi_SpcGrpCnv( const epi_SpcGrpCnv& cnvA ) : ert_RefCounter(), epi_Module( cnvA ) { assign( cnvA ); }
	epi_SpcGrpCnv& operator=( const epi_SpcGrpCnv& cnvA ) { return assign( cnvA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void loadFileRefs() override;
	void inProcess() const override;
	virtual epi_SpcGrpCnv& assign( const epi_SpcGrpCnv& cnvA );

	epi_DCRID inGraphIdE, outGraphIdE, outImageInfoIdE;
	ebs_ObjectFRef inRefGraphE;
	ebs_ObjectFRef outGraphE;
};

/** a rectangle narrowed by a relative sub box: ( x1 + w s.x1, y1 + h s.y1 )-( x2 + ( s.x2 - 1 ) w, y2 + ( s.y2 - 1 ) h ) */
ets_FloatRect epi_subRect( const ets_FloatRect& rectA, const ets_FloatRect& subA );
ets_IntRect epi_subRect( const ets_IntRect& rectA, const ets_FloatRect& subA );

#endif
