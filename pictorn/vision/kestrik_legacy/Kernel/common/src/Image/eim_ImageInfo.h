#ifndef EIM_IMAGEINFO_H
#define EIM_IMAGEINFO_H

#include "ebs_Framework.h"
#include "eim_Operations.h"

/** The metadata that travels with an image through the vision pipeline. */
class eim_ImageInfo : public ebs_Object
{
public:
	eim_ImageInfo();
	eim_ImageInfo( const eim_ImageInfo& infoA ) : eim_ImageInfo() { operator=( infoA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_ImageInfo& operator=( const eim_ImageInfo& infoA );
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** the tag and the polygon are emptied; every other field keeps its value */
	void clear() override;
	virtual int32 infoKind() const { return 106; }

	int32 idE;
	int32 sequenceNumberE;
	int32 sequenceCounterE;
	int32 imageNumberE;
	ets_FloatRect boundingBoxE;
	ets_FloatPolygon boundingPolygonE;
	eim_Camera cameraParamE;
	ebs_String imageTagE;
	ets_Float3DMat principalMatrixE;
	ebs_Time acquisitionTimeE;
	double confidenceE;
	bool backgroundSuppressionE;
	bool histogramEqualizationE;
};

class eim_ImageInfoPtr : public ert_TmplPtr< eim_ImageInfo >
{
public:
	eim_ImageInfoPtr() {}
	eim_ImageInfoPtr( eim_ImageInfo* infoA ) : ert_TmplPtr< eim_ImageInfo >( infoA ) {}
};

#endif
