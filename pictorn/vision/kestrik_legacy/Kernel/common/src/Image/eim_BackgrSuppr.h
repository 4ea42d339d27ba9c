/*
 * Declares an abstract background suppressor and an implementation that tones pixels down towards
 * an average grey. The overload chooses the region: a polygon, a border width, or a rectangle with
 * a width, each in place or into a separate destination. The in-place border and rectangle forms
 * pass one image in both roles, by which the working overload knows to skip the copy. The object
 * keeps the last average and image size, so calls on one object must not overlap in time.
 */
#ifndef EIM_BACKGRSUPPR_H
#define EIM_BACKGRSUPPR_H

#include <cmath>
#include "ets_Shapes.h"
#include "ebs_EnumNames.h"
#include "eim_Image.h"

/** which pixels give the average grey value of the background */
enum eim_PixelAvgType : int32
{
	PixelAvgBackground = 0, // sample the background outside the shape
	PixelAvgNodes = 1       // sample the polygon's vertices
};

template<> struct ebs_EnumText< eim_PixelAvgType > { static const ebs_EnumNames< eim_PixelAvgType > namesS; };
ebs_String eim_pixelAvgTypeName( eim_PixelAvgType pixelAvgTypeA );

/** Background suppression. */
class eim_BackgrSuppr : public ebs_Object
{
public:
	// The base has no state of its own, so assigning through it copies nothing.
	ebs_Object& operator=( const ebs_Object& ) override { return *this; }
	const ebs_ClassId& classId() const override;

	virtual int32 kind() const = 0;
	virtual double toneDecFactor();
	virtual void toneDecFactor( double factorA );
	virtual void suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA ) = 0;
	virtual void suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA, eim_Image& dstImageA ) = 0;
	virtual void suppress( eim_Image& imageA, int32 widthA ) = 0;
	virtual void suppress( const eim_Image& srcImageA, int32 widthA, eim_Image& dstImageA ) = 0;
	virtual void suppress( eim_Image& imageA, const ets_IntRect& rectA, int32 widthA ) = 0;
	virtual void suppress( const eim_Image& srcImageA, const ets_IntRect& rectA, int32 widthA, eim_Image& dstImageA ) = 0;
};

/** Fades the pixels near the border or outside a rectangle towards the background's average grey. */
class eim_ToneDownBckSpp : public eim_BackgrSuppr
{
public:
	eim_ToneDownBckSpp();
	// Delegates to the default constructor first, because the const members can only be set there,
	// then assigns the settings.
	eim_ToneDownBckSpp( const eim_ToneDownBckSpp& suppA ) : eim_ToneDownBckSpp() { operator=( static_cast< const ebs_Object& >( suppA ) ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_ToneDownBckSpp& operator=( const eim_ToneDownBckSpp& suppA ) { operator=( static_cast< const ebs_Object& >( suppA ) ); return *this; }
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	int32 kind() const override { return 1; }
	using eim_BackgrSuppr::toneDecFactor;
	void toneDecFactor( double factorA ) override { toneDecFactorE = factorA; }
	void suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA ) override;
	void suppress( const eim_Image& srcImageA, const ets_IntPolygon& polygonA, eim_Image& dstImageA ) override;
	void suppress( eim_Image& imageA, int32 widthA ) override { suppress( imageA, widthA, imageA ); }
	void suppress( const eim_Image& srcImageA, int32 widthA, eim_Image& dstImageA ) override;
	void suppress( eim_Image& imageA, const ets_IntRect& rectA, int32 widthA ) override { suppress( imageA, rectA, widthA, imageA ); }
	void suppress( const eim_Image& srcImageA, const ets_IntRect& rectA, int32 widthA, eim_Image& dstImageA ) override;

	double computeAvgBackgroundGrayValue( const eim_Image& imageA, int32 borderDistanceA ) const;
	double computeAvgBackgroundGrayValue( const eim_Image& imageA, const ets_IntRect& rectA, int32 distanceA ) const;
	/** the average grey value for the polygon form, by the pixel average type */
	double compAvgGrayValue( const eim_Image& imageA, const ets_IntPolygon& polygonA ) const;
	/** pixels after which the weight of a pixel's own value falls to 0.1 */
	double suppressionDistance() const { return logResidualE / std::log( toneDecFactorE ); }

	// Multiplier of a pixel's own weight per pixel of distance: 0.5 leaves a weight of 0.125 after
	// three pixels.
	double toneDecFactorE;
	eim_PixelAvgType pixelAvgTypeE;
	// Logarithm of the weight at which a pixel counts as suppressed.
	const double logResidualE;
	// Slack for line parameters and pixel positions in the polygon form.
	const double toleranceE;
	// Written by the const averaging methods.
	mutable double avgGrayValueE;
	// Size of the image last passed to suppress; the border form of computeAvgBackgroundGrayValue
	// takes its frame from it and heightE.
	int32 widthE;
	int32 heightE;
};

#endif
