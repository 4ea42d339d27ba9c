#ifndef VTK_DCR_H
#define VTK_DCR_H

#include "ert_Types.h"
#include "vtk_Error.h"

class epi_CommonDCR;

/** pixel formats of vtk_DCR::putImage; rows are stored back to back without padding */
enum vtk_ImageType
{
	vtk_GRAY_BYTE = 1, // one byte per pixel
	vtk_RGB_BYTE = 2   // red, green, blue byte per pixel
};

/** The toolkit's data carrier: an image and, after a module ran, one face found in it.
 *  All data lives in the owned epi_CommonDCR; assignment shares the other's item store. */
class vtk_DCR
{
public:
	vtk_DCR();
	/** a new carrier sharing the other's item store */
	vtk_DCR( const vtk_DCR& dcrA );
	/** a new carrier sharing the given carrier's item store */
	explicit vtk_DCR( const epi_CommonDCR& commonDCRA );
	virtual ~vtk_DCR();
	virtual vtk_DCR& operator=( const vtk_DCR& dcrA );
	virtual vtk_DCR& operator=( const epi_CommonDCR& commonDCRA );

	/** stores the image (grey, or luminance and U,V of a colour image), removes the previous
	 *  image's detection results and approves the carrier */
	void putImage( const void* bufferPtrA, uint32 widthA, uint32 heightA, vtk_ImageType typeA );
	/** the time the image was taken (item and image information); library errors pass as ert_Error */
	void acquisitionTime( double timeA );
	int32 trackID() const;
	float confidence() const;
	float age() const;
	bool approved() const;
	void approved( bool approvedA );
	/** the face template's size in bytes */
	uint32 templateSize() const;
	/** copies the face template; returns the number of 32-bit words written */
	uint32 getTemplate( void* bufferPtrA, uint32 bufferSizeA ) const;
	/** position of a landmark of the toolkit graph; false (outputs untouched) when there is none */
	bool getNodePosition( int32 nodeIdA, float* xPtrA, float* yPtrA, float* zPtrA ) const;
	void boundingBox( float& xMinA, float& yMinA, float& xMaxA, float& yMaxA ) const;
	/** tilt, pan and roll in degrees; null pointers are skipped */
	bool getPoseAngles( float* tiltPtrA, float* panPtrA, float* rollPtrA ) const;
	bool getPoseAngles( float& tiltA, float& panA, float& rollA ) const { return getPoseAngles( &tiltA, &panA, &rollA ); }

	epi_CommonDCR& commonDCR() { return *dcrE; }
	const epi_CommonDCR& commonDCR() const { return *dcrE; }

private:
	epi_CommonDCR* dcrE;
};

/** refuses (vtk_Error naming signatureA) an image of more than 0x7FFFFFFF bytes */
void vtk_checkImageSize( uint32 widthA, uint32 heightA, uint32 bytesPerPixelA, const char* signatureA );

#endif
