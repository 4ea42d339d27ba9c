#ifndef VPI_PRE_IMAGES_H
#define VPI_PRE_IMAGES_H

#include <functional>

#include "ebs_Framework.h"
#include "ebs_ObjectRef.h"
#include "eim_MultiImages.h"
#include "ets_SmallMats.h"
#include "vpi_Jpv.h"

/** The binary framing of stored pre-images and pre-cues: int32 L, the L body bytes, then the
 *  uint32 sum of the body bytes. */
void vpi_writeFramed( esm_OutStream& outA, const std::function< void( esm_OutStream& ) >& bodyA );
/** reads a framed body (L checked against the stream, the checksum against the bytes) and
 *  hands an in-memory binary stream over it to bodyA; sigA names the reader in the errors */
void vpi_readFramed( esm_InStream& inA, const char* sigA, const std::function< void( esm_InStream& ) >& bodyA );

/** the contrast factor of a luminance image: its standard deviation inside the ellipse of
 *  radiusA percent divided by refContrastA; 1 when refContrastA is not above 0 */
float vpi_contrastFactor( const eim_ByteImage& imageA, int32 radiusA, float refContrastA );
/** paramA with factor and base multiplied by factorA */
template< class ParamT > ParamT vpi_scaledParam( const ParamT& paramA, float factorA )
{
	ParamT pL = paramA;
	pL.factorE *= factorA;
	pL.baseE *= factorA;
	return pL;
}
/** the scaling by scaleA about the origin */
ets_Float2DAlt vpi_scaling( float scaleA );
/** a side length times a scale, rounded to nearest with halves to even */
int32 vpi_scaledSide( int32 sideA, float scaleA );
/** the width and height stated by a coded luminance plane */
void vpi_planeSize( const ebs_ByteArr& codedA, int32& widthA, int32& heightA );

/** the luminance image and, when colour is allowed, the chrominance image of a byte image or
 *  a segmented colour image (same size, no offset, else an error naming sigA); false for
 *  other image classes */
bool vpi_splitImage( const eim_Image& imageA, bool allowColorA, const char* sigA, const eim_ByteImage*& yA, const eim_UVByteImage*& cA );
/** codes the luminance image (steps scaled by its contrast factor, the scaled parameter
 *  going to yParamOutA) and the chrominance image, or empties uvOutA without one */
void vpi_codeImages( const eim_ByteImage& yA, const eim_UVByteImage* cA, const vpi_JpvParam& yParamA, const vpi_JpvParam& uvParamA,
                     float yRefContrastA, ebs_ByteArr& yOutA, ebs_ByteArr& uvOutA, vpi_JpvParam& yParamOutA );
/** decodes a stored chrominance image at the stated size wA x hA: coded at uvScaleA times
 *  that size, it is resampled back; the stored sizes must agree with each other */
void vpi_decodeStoredUV( const vpi_JpvParam& uvParamA, const ebs_ByteArr& yDataA, const ebs_ByteArr& uvDataA, float uvScaleA,
                         int32 wA, int32 hA, eim_UVByteImage& imageA, const char* sigA );

/** An image kept as its block-coded luminance plane and, for colour sources, its coded
 *  (possibly reduced) chrominance image. */
class vpi_JpvPreImage : public eim_PreImage
{
public:
	vpi_JpvPreImage() = default;
	vpi_JpvPreImage( const vpi_JpvPreImage& imageA ) : ert_RefCounter(), eim_PreImage() { operator=( imageA ); }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_PreImage& operator=( const eim_PreImage& imageA ) override { return static_cast< eim_PreImage& >( operator=( static_cast< const ebs_Object& >( imageA ) ) ); }
	virtual vpi_JpvPreImage& operator=( const vpi_JpvPreImage& imageA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 width() const override { return widthE; }
	int32 height() const override { return heightE; }
	bool hasByteImage() const override { return true; }
	void getByteImage( eim_ByteImage& imageA ) const override;
	bool hasUVByteImage() const override { return uvDataE.size() > 0; }
	void getUVByteImage( eim_UVByteImage& imageA ) const override;
	using eim_PreImage::getImage;
	virtual bool isCoded() const { return true; }
	virtual int32 binarySize() const { return binarySizeE; }
	/** stores the length of the binary form */
	void measureBinarySize();

	int32 widthE = 0;
	int32 heightE = 0;
	int32 binarySizeE = 0;
	ebs_ByteArr yDataE;
	ebs_ByteArr uvDataE;
	float uvScaleE = 1.0f;
	vpi_JpvParam yParamE;
	vpi_JpvParam uvParamE;

private:
	void writeFields( esm_OutStream& outA ) const;
	void readFields( esm_InStream& inA );
};

/** Codes images into vpi_JpvPreImage objects. */
class vpi_JpvPreImageCreator : public eim_PreImageCreator
{
public:
	vpi_JpvPreImageCreator() = default;
	vpi_JpvPreImageCreator( const vpi_JpvPreImageCreator& creatorA ) : ert_RefCounter(), eim_PreImageCreator() { operator=( creatorA ); }

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_PreImageCreator& operator=( const eim_PreImageCreator& creatorA ) override { return static_cast< eim_PreImageCreator& >( operator=( static_cast< const ebs_Object& >( creatorA ) ) ); }
	virtual vpi_JpvPreImageCreator& operator=( const vpi_JpvPreImageCreator& creatorA );
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	const ebs_ClassId& preImageClassId() const override;
	using eim_PreImageCreator::createPreImage;
	void createPreImage( const eim_Image& imageA, eim_PreImage& preImageA ) const override;
	/** reads an eim_SegmLCByteImage from the named object file and codes it */
	void createPreImage( const char* fileNameA, eim_PreImage& preImageA ) const override;

	bool allowColorE = true;
	float uvScaleE = 1.0f;
	vpi_JpvParam yParamE;
	vpi_JpvParam uvParamE;
	float yRefContrastE = -1.0f;

private:
	mutable eim_UVByteImage workUVE;
};

/** Self test of a pre-image creator: a synthetic colour image must come back close to the
 *  source, and images of up to 3 x 3 pixels must keep their size. */
class vpi_PreImageTest : public ebs_Test
{
public:
	vpi_PreImageTest() = default;
	vpi_PreImageTest( const vpi_PreImageTest& testA ) : ert_RefCounter(), ebs_Test( testA ), preImageCreatorE( testA.preImageCreatorE ) {}

	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void run() const override;

	ebs_ObjectRef preImageCreatorE;
};

#endif
