#ifndef VPF_SCANDETECTOR_H
#define VPF_SCANDETECTOR_H

#include <vector>

#include "ebs_ObjectRef.h"
#include "eim_ByteImage.h"
#include "vbf_Detector.h"
#include "vbf_Scanner.h"
#include "vpf_Feature.h"

/** The bit-image scanner of the pixel-feature scan detector, which also offers the grey work
 *  image of the current level for a last judgement on grey pixels. */
class vpf_Scanner : public vbf_Scanner
{
public:
	vpf_Scanner() = default;
	vpf_Scanner( const vpf_Scanner& sA ) : ert_RefCounter(), vbf_Scanner( sA ) {}
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
};

/** the grey work image of the scanner's level: the image at the current scale inside a zero
 *  border of the scanner's border width and height, one pixel per bit-image pixel */
void vpf_greyImage( const vbf_Scanner& scannerA, eim_ByteImage& imageA, std::vector< uint16 >& lineA );

/** The bit-feature scan over the levels of an image, with a final stage on grey pixels: the
 *  windows that pass every bit channel are judged once more by a pixel feature. */
class vpf_ScanDetector : public vbf_ScanDetector
{
public:
	vpf_ScanDetector() = default;
	vpf_ScanDetector( const vpf_ScanDetector& dA ) : ert_RefCounter(), vbf_ScanDetector( dA ), patchFeatureE( dA.patchFeatureE ) {}
	using vbf_ScanDetector::process;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void init() const override;
	/** the region form of the detection layer is not served by this detector */
	int32 process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const override;

	/** the whole-image scan */
	int32 scan( const eim_ByteImage& imageA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA ) const { return process( imageA, ulsArrA, actArrA ); }
	const eim_ByteImage& greyImage() const { return greyE; }

	ebs_ObjectRef patchFeatureE;

protected:
	bool finalStage( bool foundA, float& bestA, int32& bestFeatureA, int32& bestIndexA ) const override;

private:
	mutable eim_ByteImage greyE;
	mutable std::vector< uint16 > lineE;
};

#endif
