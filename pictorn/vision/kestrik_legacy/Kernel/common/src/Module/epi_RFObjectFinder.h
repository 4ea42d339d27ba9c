#ifndef EPI_RFOBJECTFINDER_H
#define EPI_RFOBJECTFINDER_H

#include "ebs_ObjectRef.h"
#include "eim_NumImages.h"
#include "epi_Module.h"
#include "erf_Feature.h"
#include "ets_Shapes.h"

class erf_ScanFeature;
class erf_SlantDetector;

/** Finds objects in the carrier's byte image with a scan feature: in() scans the image once,
 *  every out() hands out the next hit, best first (graph, bounding box, confidence), and a
 *  carrier that is not approved after the last one. */
class epi_RFObjectFinder : public epi_Module
{
public:
	epi_RFObjectFinder() {}
	epi_RFObjectFinder( const epi_RFObjectFinder& finderA ) : ert_RefCounter(), epi_Module( finderA ) { assign( finderA ); }
	epi_RFObjectFinder& operator=( const epi_RFObjectFinder& finderA ) { return assign( finderA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	/** loads the file-referenced parts of the feature and the slant detector */
	void loadFileRefs() override;
	void clear() override;

	void inProcess() const override;
	void outProcess() const override;
	ebs_ObjectPtr execute( const ebs_String& commandA, const ebs_ObjectList& objectListA ) override;
	void* execute( const ebs_String& commandA, void* argPtrA ) override;
	bool canExecute( const ebs_String& commandA ) const override;
	virtual epi_RFObjectFinder& assign( const epi_RFObjectFinder& finderA );

	const erf_ScanFeature& feature() const;
	/** the border offsets of the last scan */
	int32 borderX() const { return borderXE; }
	int32 borderY() const { return borderYE; }

	ebs_ObjectRef featureRefE;
	erf_ScanParam scanParamE;
	ebs_IntArr mirrorArrE;
	ebs_ObjectRef slantDetectorRefE;
	bool denseSearchE = false;
	float borderFractionE = 0.0f;

private:
	mutable eim_IntImage integralE;
	mutable ets_Float3DVecArr posArrE;
	mutable ebs_FloatArr actArrE;
	mutable ebs_IntArr mirrorResultArrE;
	mutable ebs_IntArr orderE;
	mutable int32 cursorE = 0;
	mutable epi_CommonDCR inputE;
	mutable int32 borderXE = 0;
	mutable int32 borderYE = 0;
};

#endif
