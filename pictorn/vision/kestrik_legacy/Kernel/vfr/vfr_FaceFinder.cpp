/*
 * Finds faces in a carrier's image and hands them out one at a time, through three modules that
 * differ in the detector they scan with. inProcess keeps the carrier's items in savedE and scans
 * the image once or, with a roll fan that the detector does not handle itself, once for each
 * turned view, mapping the hits back to the input image and dropping overlaps. It then ranks the
 * hits. Each outProcess call starts again from savedE and writes the next ranked face into the
 * carrier, or marks the carrier not approved when none is left. So inProcess has to run first, and
 * the hits, their order and nextE are the state the two share.
 */
#include "vfr_FaceFinder.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>

#include "ebs_Sort.h"
#include "egp_SpatialGraph.h"
#include "erf_Init.h"
#include "erf_Scan.h"
#include "eim_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Detector.h"
#include "vde_Init.h"
#include "vbf_Detector.h"
#include "vbf_Init.h"
#include "vde_Pose.h"
#include "vfr_Init.h"
#include "vfr_ModuleParts.h"

namespace
{
	// Radians in one degree: the fan and the detections' roll are in degrees, the angles of views
	// and candidates in radians.
	const double vfr_DEG = 3.14159265358979323846 / 180.0;
	const int32 vfr_MAX_SLANT_STEPS = 360;
	/** the widest fan "set roll" makes, in degrees: [-a, a] for a of 180 and a half step of 360 */
	const double vfr_MAX_SLANT_SPAN = 720.0;
	/** the smallest angle (radians) a slant view turns its image by; below it the view is the image */
	const float vfr_MIN_TURN = 0.0001f;
}

// ---------------------------------------------------------------- slant fan

void vfr_SlantFan::setRoll( float angleA, bool zeroClearsA, const char* sigA )
{
	// NaN is neither positive nor zero
	if( !( angleA >= 0.0f ) ) throw ert_Error( "%s:\nroll angle must be positive or zero", sigA );
	// The fan is made symmetric about 0 with n steps on either side, n being the angle divided by
	// the step. With a step of 22.5, an angle of 45 gives n = 2, so 5 steps starting at -45. With
	// zeroClearsA an angle of 0 switches the fan off before the step is looked at, so it works
	// even without a configured step.
	if( zeroClearsA && angleA == 0.0f )
	{
		startE = 0.0f;
		stepsE = 0;
		return;
	}
	if( stepE == 0.0f ) throw ert_Error( "%s:\nmodule is not configured for roll adjustment (slantStepAngleDegE == 0)", sigA );
	// Beyond half a turn to either side the views would only repeat.
	const float aL = std::min( angleA, 180.0f );
	// rounded to the nearest integer, halves to the even one
	const int rounding = std::fegetround();
	// nearbyint follows the current rounding mode, so the mode is set for this one call and the
	// caller's mode is put back afterwards. With a step of 22.5, an angle of 11.25 gives 0.5 and
	// rounds to 0, while 33.75 gives 1.5 and rounds to 2.
	std::fesetround( FE_TONEAREST );
	const double nD = std::nearbyint( double( aL ) / double( stepE ) );
	std::fesetround( rounding );
	// Clamped before the cast, since converting a double outside the range of the integer type is
	// undefined.
	const int16 nL = int16( std::max( -32768.0, std::min( 32767.0, nD ) ) );
	// An angle of at most half a step leaves no turned view; zero steps means a single scan of the
	// unturned image.
	if( nL == 0 )
	{
		startE = 0.0f;
		stepsE = 0;
		return;
	}
	stepsE = 2 * int32( nL ) + 1;
	startE = -float( nL ) * stepE;
}

void vfr_SlantFan::setRollStepRange( float stepA, float angleA, const char* sigA )
{
	if( !( stepA > 0.0f ) ) throw ert_Error( "%s:\nroll step must be positive", sigA );
	if( !( angleA >= 0.0f ) ) throw ert_Error( "%s:\nroll angle must be positive or zero", sigA );
	// Both arguments are checked before this line, so a rejected call leaves the old step in
	// place. The step has to be stored before setRoll, which divides by it.
	stepE = stepA;
	setRoll( angleA, true, sigA );
}

// The labels and their order are the format: read expects the same texts in the same sequence, so
// a change here needs the same change there.
void vfr_SlantFan::write( esm_OutStream& outA, int32 columnA ) const
{
	vfr_label( outA, "slant start angle deg =", columnA );
	outA.write( startE );
	vfr_label( outA, "slant step angle deg =", columnA );
	outA.write( stepE );
	vfr_label( outA, "slant steps =", columnA );
	outA.write( stepsE );
}

void vfr_SlantFan::read( esm_InStream& inA )
{
	vfr_expect( inA, "slant start angle deg =" );
	inA.read( startE );
	vfr_expect( inA, "slant step angle deg =" );
	inA.read( stepE );
	vfr_expect( inA, "slant steps =" );
	inA.read( stepsE );
	const char* sigL = "void vfr_SlantFan::read( esm_InStream& inA )";
	// every step turns and scans the whole image: more steps than degrees in a turn are no setting
	if( stepsE > vfr_MAX_SLANT_STEPS ) throw ert_Error( "%s:\nslant steps %i out of range (at most %i)", sigL, stepsE, vfr_MAX_SLANT_STEPS );
	// "set roll" spans at most a turn and one step of at most a turn; a wider fan only turns
	// the same image round again, step after step, and a step finer than the smallest turn of
	// a view scans one view as often as the fan has steps
	if( stepsE > 1 )
	{
		// The step may be negative, which only reverses the order of the views, so its size is
		// checked. The lower limit is vfr_MIN_TURN in degrees, about 0.0057. A fan of 17 steps of
		// 22.5 spans 16 * 22.5 = 360 and passes.
		const double stepL = std::fabs( double( stepE ) ), minStepL = double( vfr_MIN_TURN ) / vfr_DEG;
		// Written as a negated condition so that a step that is NaN is refused too.
		if( !( stepL >= minStepL && double( stepsE - 1 ) * stepL <= vfr_MAX_SLANT_SPAN ) )
			throw ert_Error( "%s:\nslant fan of %i steps of %g degrees out of range (steps of at least %g degrees, at most %g degrees in all)", sigL,
			                 stepsE, double( stepE ), minStepL, vfr_MAX_SLANT_SPAN );
	}
}

float vfr_SlantFan::angle( int32 iA ) const
{
	// The angle of step iA in radians, computed from the start in double and not summed step by
	// step, so rounding errors do not pile up. With start -45 and step 22.5, step 3 is 22.5
	// degrees, about 0.393.
	return float( double( startE ) * vfr_DEG + double( iA ) * ( double( stepE ) * vfr_DEG ) );
}

// ---------------------------------------------------------------- slant view

void vfr_SlantView::assign( const eim_ByteImage& imageA, float angleA )
{
	// a turn by no number would size the work image from no number
	if( !std::isfinite( angleA ) ) throw ert_Error( "%s:\nslant angle is not finite", "void vfr_SlantView::assign( const eim_ByteImage& imageA, float angleA )" );
	// The view keeps only a pointer to the input image, but a work image of its own.
	imageE = &imageA;
	angleE = angleA;
	inWidthE = imageA.width();
	inHeightE = imageA.height();
	// The middle step of a fan can miss 0 by a rounding error. Such a view takes the image as it
	// is, without the loss of resampling, and identity transforms keep mapBack valid.
	if( std::fabs( angleA ) < vfr_MIN_TURN )
	{
		trafoE.toIdentity();
		inverseE.toIdentity();
		workE = imageA;
		return;
	}
	// Integer halves, so an odd width or height turns about a whole pixel position.
	const ets_Float2DVec centreL( float( inWidthE / 2 ), float( inHeightE / 2 ) );
	trafoE.rotation( angleA, centreL );
	float minXL = 0, minYL = 0, maxXL = 0, maxYL = 0;
	const ets_Float2DVec cornersL[ 4 ] = { ets_Float2DVec( 0.0f, 0.0f ), ets_Float2DVec( float( inWidthE ), 0.0f ),
	                                       ets_Float2DVec( float( inWidthE ), float( inHeightE ) ), ets_Float2DVec( 0.0f, float( inHeightE ) ) };
	for( int32 iL = 0; iL < 4; iL++ )
	{
		// The turned corners give the extent of the turned image. The first corner sets all four
		// limits, because the initial zeros need not lie within that extent.
		const ets_Float2DVec pL = trafoE * cornersL[ iL ];
		minXL = iL == 0 ? pL.x : std::min( minXL, pL.x );
		minYL = iL == 0 ? pL.y : std::min( minYL, pL.y );
		maxXL = iL == 0 ? pL.x : std::max( maxXL, pL.x );
		maxYL = iL == 0 ? pL.y : std::max( maxYL, pL.y );
	}
	// Moves the turned image so that its smallest x and y become 0; without this, parts with
	// negative coordinates would fall outside the work image.
	trafoE.vec = trafoE.vec - ets_Float2DVec( minXL, minYL );
	// Inverted only after the shift, since mapBack starts from work image coordinates, which
	// include it.
	inverseE = trafoE;
	inverseE.invert();
	// The work image is large enough for the whole turned input: 100 x 100 pixels turned by 45
	// degrees need 141 x 141.
	const int32 wL = int32( std::lround( maxXL - minXL ) ), hL = int32( std::lround( maxYL - minYL ) );
	workE.warp( imageA, trafoE, wL, hL );
}

// Gives the border to add around the work image for a border of bxA, byA around the input. The
// turned image has already grown by its empty corners, so that growth is taken off, down to zero
// at the least. A 100 x 100 image with a border of 50, turned by 45 degrees, is 141 wide and gets
// 50 + 100 - 141 = 9.
void vfr_SlantView::borders( int32 bxA, int32 byA, int32& bxOutA, int32& byOutA ) const
{
	const int32 wL = workE.width(), hL = workE.height();
	const double degL = std::fabs( double( angleE ) / vfr_DEG );
	if( degL <= 45.0 || degL >= 135.0 )
	{
		bxOutA = std::max( 0, bxA + inWidthE - wL );
		byOutA = std::max( 0, byA + inHeightE - hL );
	}
	else
	{
		// near a quarter turn the input's rows run along the work image's columns
		bxOutA = std::max( 0, byA + inHeightE - wL );
		byOutA = std::max( 0, bxA + inWidthE - hL );
	}
}

// Takes a window found in the work image, upper left corner in x and y and scale in z, back to the
// input. Only its centre goes through the inverse transform; the window is then set upright around
// that point with the same scale, as a rotation does not change sizes. For a patch 32 wide at
// scale 2 the centre lies 32 right of the corner. The face's turn is not in the result, so callers
// keep the angle separately.
ets_Float3DVec vfr_SlantView::mapBack( const ets_Float3DVec& ulsA, int32 patchWidthA, int32 patchHeightA ) const
{
	const float hwL = ulsA.z * float( patchWidthA / 2 ), hhL = ulsA.z * float( patchHeightA / 2 );
	const ets_Float2DVec cL = inverseE * ets_Float2DVec( ulsA.x + hwL, ulsA.y + hhL );
	return ets_Float3DVec( cL.x - hwL, cL.y - hhL, ulsA.z );
}

// ---------------------------------------------------------------- vfr_VdeFaceFinder

namespace
{
	const int32 vfr_VDE_FACE_FINDER_VERSION = 104;
	const char* const vfr_VDE_EXECUTE_SIG = "const void* vfr_VdeFaceFinder::execute( const ebs_String& commandA, const void* argPtrA )";
	const char* const vfr_VDE_IN_SIG = "void vfr_VdeFaceFinder::inProcess() const";
	const int32 vfr_VDE_COLUMN = 30;
}

vfr_VdeFaceFinder::vfr_VdeFaceFinder() : allowColorE( false ), placeGraphListE( false ), scanRegionE( 0, 0, 0, 0 ), nextE( 0 )
{
	fanE.stepE = 22.5f;
}

// Takes over the settings only; the detections start out empty, so the new module needs its own
// inProcess before it can hand out a face.
vfr_VdeFaceFinder::vfr_VdeFaceFinder( const vfr_VdeFaceFinder& moduleA ) : ert_RefCounter(), epi_Module(), nextE( 0 )
{
	copy( moduleA );
}

const ebs_ClassId& vfr_VdeFaceFinder::classId() const { return vfr_classIdArrG[ vfr_VdeFaceFinder_ID & 0xFFF ]; }

ebs_Object& vfr_VdeFaceFinder::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_VdeFaceFinder::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfr_VdeFaceFinder::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_VdeFaceFinder::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_VdeFaceFinder& mL = static_cast< const vfr_VdeFaceFinder& >( moduleA );
	epi_Module::copy( mL );
	detectorE = mL.detectorE;
	fanE = mL.fanE;
	allowColorE = mL.allowColorE;
	placeGraphListE = mL.placeGraphListE;
	scanRegionE = mL.scanRegionE;
}

void vfr_VdeFaceFinder::loadFileRefs()
{
	if( !detectorE.isEmpty() ) detectorE->loadFileRefs();
}

// Drops the work image and the detections. With the order empty and nextE at 0, outProcess reports
// no face until inProcess has run again.
void vfr_VdeFaceFinder::freeWorkMemory()
{
	viewE.workE = eim_ByteImage();
	viewE.imageE = nullptr;
	detectionsE.clear();
	stepDetectionsE.clear();
	orderE.size( 0 );
	nextE = 0;
}

esm_OutStream& vfr_VdeFaceFinder::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_VDE_FACE_FINDER_VERSION, true );
	vfr_label( outA, "detector =", vfr_VDE_COLUMN, true );
	detectorE.write( outA );
	fanE.write( outA, vfr_VDE_COLUMN );
	vfr_label( outA, "allow color =", vfr_VDE_COLUMN );
	outA.write( allowColorE );
	vfr_label( outA, "place graph list into dcr =", vfr_VDE_COLUMN );
	outA.write( placeGraphListE );
	vfr_label( outA, "scan region =", vfr_VDE_COLUMN );
	scanRegionE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

// Fields that the stream's version does not hold keep the values the module already has. The
// checks follow the order in which write puts the fields, not the order of the version numbers:
// the colour flag needs 104 but comes before the graph list flag, which needs 102.
esm_InStream& vfr_VdeFaceFinder::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_VDE_FACE_FINDER_VERSION, true );
	vfr_expect( inA, "detector =" );
	detectorE.read( inA );
	if( versionL >= 101 )
	{
		fanE.read( inA );
	}
	if( versionL >= 104 )
	{
		vfr_expect( inA, "allow color =" );
		inA.read( allowColorE );
	}
	if( versionL >= 102 )
	{
		vfr_expect( inA, "place graph list into dcr =" );
		inA.read( placeGraphListE );
	}
	if( versionL >= 103 )
	{
		vfr_expect( inA, "scan region =" );
		scanRegionE.read( inA );
	}
	return inA;
}

// Checks the attached object on each use, since detectorE can hold any object. The reference is
// not const although the method is, so that commands and inProcess can adjust the detector itself.
vde_Detector& vfr_VdeFaceFinder::detector() const
{
	if( detectorE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", vfr_VDE_IN_SIG );
	if( !detectorE->isKindOf( vde_classIdArrG[ vde_Detector_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nincorrect detector attached (%s); must be vde_Detector", vfr_VDE_IN_SIG, detectorE->classId().nameE );
	return *static_cast< vde_Detector* >( detectorE.ptr() );
}

bool vfr_VdeFaceFinder::canExecute( const ebs_String& commandA ) const
{
	if( commandA == "set range" || commandA == "set roll" || commandA == "set roll step range" || commandA == "set region" ||
	    commandA == "set sensitivity" )
		return true;
	// Depends on the attached detector and compares the class name exactly, so a derived class
	// with another name does not offer this command.
	if( commandA == "set max objects" )
		return !detectorE.isEmpty() && strcmp( detectorE->classId().nameE, "vcf_PrecisionDetector" ) == 0;
	return false;
}

// argPtrA points to floats: one for most commands, two for "set range" and "set roll step range",
// so the caller must supply that many. "set region" leaves the reading of its argument to
// vde_regionArg. Commands not listed by canExecute go to the base class.
void* vfr_VdeFaceFinder::execute( const ebs_String& commandA, void* argPtrA )
{
	if( !canExecute( commandA ) ) return epi_Module::execute( commandA, argPtrA );
	if( argPtrA == nullptr ) throw ert_Error( "%s:\nno argument given for command '%s'", vfr_VDE_EXECUTE_SIG, commandA.cStr() );
	const float* fL = static_cast< const float* >( argPtrA );
	// The upper limit is raised to the lower one when the two are given in reverse: 80 and 40
	// become 80 to 80.
	if( commandA == "set range" )
		detector().setRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) );
	else if( commandA == "set roll" )
		fanE.setRoll( fL[ 0 ], true, vfr_VDE_EXECUTE_SIG );
	else if( commandA == "set roll step range" )
		fanE.setRollStepRange( fL[ 0 ], fL[ 1 ], vfr_VDE_EXECUTE_SIG );
	else if( commandA == "set region" )
		scanRegionE = vde_regionArg( argPtrA, vfr_VDE_EXECUTE_SIG );
	else if( commandA == "set sensitivity" )
		detector().adjustSensitivity( fL[ 0 ] );
	else if( commandA == "set max objects" )
		detector().adjustMaxObjects( fL[ 0 ] );
	return nullptr;
}

void vfr_VdeFaceFinder::inProcess() const
{
	vde_Detector& detL = detector();
	// Kept aside because each outProcess call overwrites items of the carrier, and each face has
	// to start from the items as they came in.
	vde_shareItems( commonDCRE, savedE );
	savedE.resetDetection();
	orderE.size( 0 );
	nextE = 0;
	detectionsE.clear();
	const bool rollL = fanE.stepsE >= 1;
	// The width from the first to the last angle in degrees: 5 steps of 22.5 give 90, starting at
	// -45.
	const float widthL = rollL ? float( fanE.stepsE - 1 ) * fanE.stepE : 0.0f;
	// The detector is told the roll range, 0 and 0 without a fan, and answers whether it covers
	// the range itself. If it does, or if there is no fan, one scan is enough; otherwise the image
	// is turned here for each step.
	const bool ownRollL = detL.adjustRollRange( rollL ? fanE.startE : 0.0f, widthL ) != 0;
	if( !rollL || ownRollL )
	{
		ebs_ObjectPtr imageL = vde_frameImage( savedE, allowColorE );
		if( imageL.isNull() || !imageL->isKindOf( eim_classIdArrG[ eim_Image_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nimage is missing", vfr_VDE_IN_SIG );
		detL.process( static_cast< const eim_Image& >( *imageL ), scanRegionE, detectionsE );
	}
	else
	{
		if( allowColorE ) throw ert_Error( "%s:\nDetectors with external roll handling do not support color. Set allowColorE = false", vfr_VDE_IN_SIG );
		// a region with an area: both sides differ from zero (the region is read from the module, its sides may exceed an int)
		if( scanRegionE.vecMax.x != scanRegionE.vecMin.x && scanRegionE.vecMax.y != scanRegionE.vecMin.y )
			throw ert_Error( "%s:\nDetectors with external roll handling do not support scan-sub-regions. Set region to (0,0,0,0)", vfr_VDE_IN_SIG );
		// The turned views are byte images, so this branch needs the grey image and cannot use the
		// frame image of the other one.
		ebs_ObjectPtr greyL = savedE.items().objectPtr( int32( epi_MAIN_BYTE_IMAGE ) );
		if( greyL.isNull() || !greyL->isKindOf( eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nimage is missing", vfr_VDE_IN_SIG );
		const eim_ByteImage& imageL = static_cast< const eim_ByteImage& >( *greyL );
		const int32 pwL = detL.patchWidth(), phL = detL.patchHeight();
		for( int32 iL = 0; iL < fanE.stepsE; iL++ )
		{
			const float aL = fanE.angle( iL );
			viewE.assign( imageL, aL );
			stepDetectionsE.clear();
			detL.process( static_cast< const eim_Image& >( viewE.workE ), ets_IntRect( 0, 0, 0, 0 ), stepDetectionsE );
			for( int32 kL = 0; kL < stepDetectionsE.size(); kL++ )
			{
				vde_DetInfo dL = stepDetectionsE[ kL ];
				// Back to input coordinates, so that the hits of all steps can be compared with
				// each other below.
				dL.uls = viewE.mapBack( dL.uls, pwL, phL );
				// A face upright in a view turned by some angle is turned the opposite way in the
				// input: the view at -45 degrees gives a roll of 45.
				dL.roll = -float( double( aL ) / vfr_DEG );
				detectionsE.append( dL );
			}
		}
		// Neighbouring steps often find the same face, so overlaps are removed over all steps
		// together.
		detectionsE.suppressOverlaps( 0.25f, pwL, phL );
	}
	orderE = detectionsE.sortedIndexArr( 1 );
	// If even the first detection in the order is negative, it alone is kept. outProcess then
	// still delivers one face with its confidence, but not approved.
	if( detectionsE.size() > 0 && detectionsE[ orderE[ 0 ] ].act < 0.0f ) orderE.size( 1 );
	nextE = 0;
}

// Lets the detector build the graph and falls back on its reference graph, scaled to the window
// and turned by the roll about the patch centre. poseA adds the pose matrix in the fallback case
// only; a graph made by the detector is left as it is.
void vfr_VdeFaceFinder::placeGraph( const vde_DetInfo& infoA, egp_SpatialGraph& graphA, bool poseA ) const
{
	const vde_Detector& detL = detector();
	if( detL.createGraph( infoA, graphA ) ) return;
	vfr_placeRefGraph( detL.refGraph( infoA.gdx ), infoA.uls, float( detL.patchWidth() / 2 ), float( detL.patchHeight() / 2 ), infoA.roll, graphA );
	if( poseA ) graphA.principalMatE = vde_poseMat( ets_Float3DVec( infoA.tilt, infoA.pan, infoA.roll ), 0 );
}

// Hands out one detection per call, in the order set by inProcess. Past the last one only the
// approval is withdrawn and the other items stay as they are.
void vfr_VdeFaceFinder::outProcess() const
{
	if( nextE >= orderE.size() )
	{
		commonDCRE.approved( false );
		return;
	}
	const vde_Detector& detL = detector();
	const vde_DetInfo& dL = detectionsE[ orderE[ nextE ] ];
	egp_SpatialGraph graphL;
	placeGraph( dL, graphL, true );
	// The box is the upright window in the input image, not turned with the face: a patch 32 wide
	// at scale 2.5 and x = 10 reaches from 10 to 90.
	const ets_FloatRect boxL( dL.uls.x, dL.uls.y, dL.uls.x + float( detL.patchWidth() ) * dL.uls.z, dL.uls.y + float( detL.patchHeight() ) * dL.uls.z );
	vfr_emitFace( commonDCRE, savedE, graphL, boxL, dL.act );
	vfr_putPose( commonDCRE, dL );
	if( placeGraphListE )
	{
		// The list holds the graphs of all detections with a positive activation, not just of the
		// current one, and is built again for each face handed out.
		ebs_ObjectList listL;
		for( int32 iL = 0; iL < orderE.size(); iL++ )
		{
			const vde_DetInfo& eL = detectionsE[ orderE[ iL ] ];
			if( !( eL.act > 0.0f ) ) continue;
			egp_SpatialGraph gL;
			placeGraph( eL, gL, false );
			listL.append() = gL;
		}
		vde_putItem( commonDCRE, epi_GRAPH_LIST, listL );
	}
	// Moved on only at the end, so a call that throws before this leaves the same detection next
	// in line.
	nextE++;
}

// ---------------------------------------------------------------- vfr_FaceFinder

namespace
{
	const int32 vfr_FACE_FINDER_VERSION = 100;
	const char* const vfr_FF_EXECUTE_SIG = "const void* vfr_FaceFinder::execute( const ebs_String& commandA, const void* argPtrA )";
	const int32 vfr_FF_COLUMN = 31;
	// a border wider than the image itself is no plausible setting
	const float vfr_MAX_BORDER_FRACTION = 1.0f;
}

vfr_FaceFinder::vfr_FaceFinder()
	: minEyeDistanceE( 0.0f ), maxEyeDistanceE( 10000.0f ), borderFractionE( 0.0f ), denseScanE( false ), initializedE( false )
{
}

vfr_FaceFinder::vfr_FaceFinder( const vfr_FaceFinder& moduleA ) : ert_RefCounter(), epi_Module(), initializedE( false )
{
	copy( moduleA );
}

const ebs_ClassId& vfr_FaceFinder::classId() const { return vfr_classIdArrG[ vfr_FaceFinder_ID & 0xFFF ]; }

ebs_Object& vfr_FaceFinder::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_FaceFinder::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfr_FaceFinder::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_FaceFinder::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_FaceFinder& mL = static_cast< const vfr_FaceFinder& >( moduleA );
	epi_Module::copy( mL );
	featureE = mL.featureE;
	minEyeDistanceE = mL.minEyeDistanceE;
	maxEyeDistanceE = mL.maxEyeDistanceE;
	borderFractionE = mL.borderFractionE;
	denseScanE = mL.denseScanE;
	fanE = mL.fanE;
	// The scan parameters are not copied; init derives them again from the copied feature and
	// range.
	initializedE = false;
}

void vfr_FaceFinder::loadFileRefs()
{
	if( !featureE.isEmpty() ) featureE->loadFileRefs();
}

void vfr_FaceFinder::clear()
{
	featureE = ebs_ObjectRef();
	initializedE = false;
}

esm_OutStream& vfr_FaceFinder::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_FACE_FINDER_VERSION, true );
	vfr_label( outA, "scan feature =", vfr_FF_COLUMN, true );
	featureE.write( outA );
	vfr_label( outA, "min eye distance =", vfr_FF_COLUMN );
	outA.write( minEyeDistanceE );
	vfr_label( outA, "max eye distance =", vfr_FF_COLUMN );
	outA.write( maxEyeDistanceE );
	vfr_label( outA, "scan image border fraction =", vfr_FF_COLUMN );
	outA.write( borderFractionE );
	vfr_label( outA, "dense scan if no detection =", vfr_FF_COLUMN );
	outA.write( denseScanE );
	fanE.write( outA, vfr_FF_COLUMN );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_FaceFinder::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), vfr_FACE_FINDER_VERSION, true );
	vfr_expect( inA, "scan feature =" );
	featureE.read( inA );
	vfr_expect( inA, "min eye distance =" );
	inA.read( minEyeDistanceE );
	vfr_expect( inA, "max eye distance =" );
	inA.read( maxEyeDistanceE );
	vfr_expect( inA, "scan image border fraction =" );
	inA.read( borderFractionE );
	// The negated condition refuses NaN as well. The fraction sizes the border in inProcess, so it
	// is checked before any image is scanned.
	if( !( borderFractionE >= 0.0f && borderFractionE <= vfr_MAX_BORDER_FRACTION ) )
		throw ert_Error( "%s:\nscan image border fraction %g out of range (0 ... %g)", "esm_InStream& vfr_FaceFinder::read( esm_InStream& inA )",
		                 double( borderFractionE ), double( vfr_MAX_BORDER_FRACTION ) );
	vfr_expect( inA, "dense scan if no detection =" );
	inA.read( denseScanE );
	fanE.read( inA );
	// The feature and the range have just changed, so the scan parameters derived from them no
	// longer hold.
	initializedE = false;
	return inA;
}

const erf_ScanFeature& vfr_FaceFinder::feature() const
{
	if( featureE.isEmpty() || !featureE->isKindOf( erf_cid( erf_ScanFeature_ID ) ) )
		throw ert_Error( "%s:\n: Wrong or missing scan feature", "void vfr_FaceFinder::init() const" );
	return static_cast< const erf_ScanFeature& >( *featureE.ptr() );
}

// Derives the scan parameters once and keeps them until the flag is reset, so whatever changes the
// feature or the range has to reset it. feature() throws before the flag is set, so a missing
// feature is reported again on the next call.
void vfr_FaceFinder::init() const
{
	if( initializedE ) return;
	const erf_ScanFeature& fL = feature();
	initializedE = true;
	scanParamE = fL.preferredScanParam();
	// The feature's own minimum cannot be undercut, while its maximum is replaced by the module's.
	// With a preferred minimum of 30, a range of 20 to 60 becomes 30 to 60, and one of 10 to 20
	// becomes 30 to 30.
	scanParamE.minRefDistanceE = std::max( minEyeDistanceE, scanParamE.minRefDistanceE );
	scanParamE.maxRefDistanceE = std::max( maxEyeDistanceE, scanParamE.minRefDistanceE );
}

ebs_ObjectPtr vfr_FaceFinder::execute( const ebs_String&, const ebs_ObjectList& )
{
	throw ert_Error( "%s:\nFunction is not implemented", "ebs_ObjectPtr vfr_FaceFinder::execute( const ebs_String& commandA, const ebs_ObjectList& objectListA )" );
}

bool vfr_FaceFinder::canExecute( const ebs_String& commandA ) const
{
	return commandA == "set range" || commandA == "set roll";
}

void* vfr_FaceFinder::execute( const ebs_String& commandA, void* argPtrA )
{
	if( !canExecute( commandA ) ) return epi_Module::execute( commandA, argPtrA );
	if( argPtrA == nullptr ) throw ert_Error( "%s:\nno argument given for command '%s'", vfr_FF_EXECUTE_SIG, commandA.cStr() );
	const float* fL = static_cast< const float* >( argPtrA );
	if( commandA == "set range" )
	{
		const float minL = fL[ 0 ], maxL = std::max( fL[ 0 ], fL[ 1 ] );
		// An unchanged range keeps the scan parameters, so repeating the command for each image
		// costs no new setup.
		if( minL == minEyeDistanceE && maxL == maxEyeDistanceE ) return nullptr;
		minEyeDistanceE = minL;
		maxEyeDistanceE = maxL;
		initializedE = false;
	}
	else
	{
		// Unlike in the other two modules, an angle of 0 does not bypass the step check: without a
		// configured step it is an error. With a step it rounds to 0 steps and switches the fan
		// off all the same.
		fanE.setRoll( fL[ 0 ], false, vfr_FF_EXECUTE_SIG );
		initializedE = false;
	}
	return nullptr;
}

// Scans one image, with a border of bxA and byA pixels added around it so that faces cut by the
// edge can be found. It uses scanParamE, so init has to come first.
void vfr_FaceFinder::scanWithBorder( const eim_ByteImage& imageA, int32 bxA, int32 byA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA ) const
{
	const erf_ScanFeature& fL = feature();
	if( bxA != 0 || byA != 0 ) integral( imageA, integralE, uint32( bxA ), uint32( byA ) );
	else integral( imageA, integralE );
	scan( integralE, fL, scanParamE, posArrA, actArrA, 1.0f, denseScanE );
	for( int32 iL = 0; iL < posArrA.size(); iL++ )
	{
		// The scan counts from the corner of the border, so the border is taken off again. A
		// window found at x = 5 with a border of 20 ends up at -15, partly outside the image.
		posArrA[ iL ].x -= float( bxA );
		posArrA[ iL ].y -= float( byA );
	}
	removeOverlaps( 0.25f, fL.patchWidth(), fL.patchHeight(), posArrA, actArrA );
}

void vfr_FaceFinder::inProcess() const
{
	init();
	const erf_ScanFeature& fL = feature();
	vde_shareItems( commonDCRE, savedE );
	candE.clear();
	const ebs_Object& imageObjL = savedE.get( epi_MAIN_BYTE_IMAGE );
	if( !imageObjL.isKindOf( eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nimage is missing", "void vfr_FaceFinder::inProcess() const" );
	const eim_ByteImage& imageL = static_cast< const eim_ByteImage& >( imageObjL );
	// The border in pixels, cut to whole numbers: a fraction of 0.25 on a 640 x 480 image gives
	// 160 and 120.
	const int32 bxL = int32( float( imageL.width() ) * borderFractionE ), byL = int32( float( imageL.height() ) * borderFractionE );
	const int32 pwL = fL.patchWidth(), phL = fL.patchHeight();
	if( fanE.stepsE <= 0 )
	{
		scanWithBorder( imageL, bxL, byL, candE.posArrE, candE.actArrE );
		// Without a fan the angles are all 0, but the array is still needed, because outProcess
		// reads the angle at the same index as position and activation.
		candE.angleArrE.size( candE.posArrE.size() );
		candE.angleArrE.fill( 0.0f );
	}
	else
	{
		for( int32 iL = 0; iL < fanE.stepsE; iL++ )
		{
			viewE.assign( imageL, fanE.angle( iL ) );
			int32 bx2L = 0, by2L = 0;
			// Worked out for each view, since the size of the work image changes with the angle.
			viewE.borders( bxL, byL, bx2L, by2L );
			scanWithBorder( viewE.workE, bx2L, by2L, stepPosArrE, stepActArrE );
			candE.appendStep( viewE, stepPosArrE, stepActArrE, pwL, phL );
		}
		// scanWithBorder has removed the overlaps within each step; this pass removes those
		// between steps, and thins out the angles along with the other two arrays.
		removeOverlaps( 0.25f, pwL, phL, candE.posArrE, candE.actArrE, candE.angleArrE );
	}
	candE.rank();
}

void vfr_FaceFinder::outProcess() const
{
	// past the last face the carrier must not come out approved as it came in
	if( candE.done() )
	{
		commonDCRE.approved( false );
		return;
	}
	const erf_ScanFeature& fL = feature();
	// The order holds indices into the parallel arrays, so one index fetches position, activation
	// and angle of the same face. nextE moves on at once.
	const int32 kL = candE.orderE[ candE.nextE++ ];
	const ets_Float3DVec& wL = candE.posArrE[ kL ];
	const int32 pwL = fL.patchWidth(), phL = fL.patchHeight();
	egp_SpatialGraph graphL;
	const ege_Cluster2D& refL = fL.refCluster();
	const ebs_IntArr& idsL = fL.refIdArr();
	for( int32 iL = 0; iL < refL.size(); iL++ )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( graphL.addNode() );
		// The reference points are in patch coordinates; the window's scale and corner take them
		// to the image. A point at x = 8 in a window at 100 with scale 2 lands on 116.
		nL.posE = ets_Float3DVec( wL.z * refL[ iL ].x + wL.x, wL.z * refL[ iL ].y + wL.y, 0.0f );
		// Points beyond the end of the id list take their index as id.
		nL.idE = iL < idsL.size() ? idsL[ iL ] : iL;
		nL.groupBFE = 0x80000008u;
	}
	// The nodes were placed as in an upright window, so they are turned to the face's real
	// direction last.
	vfr_turnBack( graphL, candE.angleArrE[ kL ], wL, pwL, phL );
	const ets_FloatRect boxL( wL.x, wL.y, wL.x + float( pwL ) * wL.z, wL.y + float( phL ) * wL.z );
	vfr_emitFace( commonDCRE, savedE, graphL, boxL, candE.actArrE[ kL ] );
}

// ---------------------------------------------------------------- candidates and emission

void vfr_Candidates::clear()
{
	posArrE.size( 0 );
	actArrE.size( 0 );
	angleArrE.size( 0 );
	orderE.size( 0 );
	nextE = 0;
}

// Adds the hits of one view, with windows mapped back to the input and the view's angle for each.
// The three arrays grow together, so an index means the same hit in all of them. viewA must still
// be assigned to the image the hits came from.
void vfr_Candidates::appendStep( const vfr_SlantView& viewA, const ets_Float3DVecArr& posArrA, const ebs_FloatArr& actArrA, int32 patchWidthA,
                                 int32 patchHeightA )
{
	for( int32 kL = 0; kL < posArrA.size(); kL++ )
	{
		posArrE.append( viewA.mapBack( posArrA[ kL ], patchWidthA, patchHeightA ) );
		actArrE.append( actArrA[ kL ] );
		angleArrE.append( viewA.angleE );
	}
}

void vfr_Candidates::rank()
{
	// Sorts a copy and carries the indices along, so the activations stay in line with positions
	// and angles. Activations of 0.2, 0.9 and -0.3 give the order 1, 0, 2.
	ebs_FloatArr sortedL = actArrE;
	orderE.size( actArrE.size() );
	for( int32 iL = 0; iL < orderE.size(); iL++ ) orderE[ iL ] = iL;
	// The last argument is the index of the last element, not the count; arrays of fewer than two
	// elements need no sorting.
	if( sortedL.size() > 1 ) ebs_heapSortDescend( sortedL, orderE, 0, sortedL.size() - 1 );
	// With a negative best hit only that one is kept, to be delivered as a face that is not
	// approved.
	if( orderE.size() > 0 && actArrE[ orderE[ 0 ] ] < 0.0f ) orderE.size( 1 );
	nextE = 0;
}

void vfr_emitFace( epi_CommonDCR& carrierA, const epi_CommonDCR& savedA, const egp_SpatialGraph& graphA, const ets_FloatRect& boxA, float cA )
{
	// The saved items go in first, so that the face's own items written below are the ones that
	// stand.
	vde_shareItems( savedA, carrierA );
	// Maps an activation from -1 ... 1 to 0 ... 1: 0.6 becomes 0.8.
	carrierA.confidence( float( ( double( cA ) + 1.0 ) * 0.5 ) );
	vde_putItem( carrierA, epi_MAIN_SPATIAL_GRAPH, graphA );
	vde_putItem( carrierA, epi_TOOLKIT_GRAPH, graphA );
	vde_putItem( carrierA, epi_TOOLKIT_BOUNDING_BOX, boxA );
	// An activation of exactly 0 has confidence 0.5 but is not approved.
	carrierA.approved( cA > 0.0f );
}

// Turns a graph placed in an upright window by the opposite of the view's angle, given in radians.
// The centre uses the same integer halves of the patch as vfr_SlantView::mapBack; another centre
// would shift the graph against the window.
void vfr_turnBack( egp_SpatialGraph& graphA, float angleA, const ets_Float3DVec& windowA, int32 patchWidthA, int32 patchHeightA )
{
	if( angleA == 0.0f ) return;
	const ets_Float3DVec centreL( windowA.x + windowA.z * float( patchWidthA / 2 ), windowA.y + windowA.z * float( patchHeightA / 2 ), 0.0f );
	graphA.rotateZ( -double( angleA ), centreL, graphA, 0xFFFFFFFFu );
}

// Copies a reference graph and takes it from patch to image coordinates, then turns it about the
// given centre. The centre is in patch coordinates and is scaled here, and the roll is in degrees,
// unlike the angle of vfr_turnBack. A roll of 0 ends early, so the centre does not matter then.
void vfr_placeRefGraph( const egp_SpatialGraph& refA, const ets_Float3DVec& windowA, float centreXA, float centreYA, float rollDegA, egp_SpatialGraph& graphA )
{
	graphA = refA;
	const float sL = windowA.z;
	for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
	{
		ets_Float3DVec& pL = graphA.node( iL ).posE;
		// Depth is scaled along with x and y to keep the graph's proportions, but has no offset to
		// add.
		pL = ets_Float3DVec( pL.x * sL + windowA.x, pL.y * sL + windowA.y, pL.z * sL );
	}
	if( rollDegA == 0.0f ) return;
	const ets_Float3DVec centreL( windowA.x + sL * centreXA, windowA.y + sL * centreYA, 0.0f );
	graphA.rotateZ( double( rollDegA ) * vfr_DEG, centreL, graphA, 0xFFFFFFFFu );
}

void vfr_putPose( epi_CommonDCR& carrierA, const vde_DetInfo& infoA )
{
	// Readers have to rely on the order: tilt, pan, roll.
	ebs_FloatArr poseL;
	poseL.size( 4 );
	poseL[ 0 ] = infoA.tilt;
	poseL[ 1 ] = infoA.pan;
	poseL[ 2 ] = infoA.roll;
	poseL[ 3 ] = 1.0f;
	vde_putItem( carrierA, epi_POSE_INFO, poseL );
}

// ---------------------------------------------------------------- vfr_VbfFaceFinder

namespace
{
	const int32 vfr_VBF_FACE_FINDER_VERSION = 101;
	const char* const vfr_VBF_EXECUTE_SIG = "const void* vfr_VbfFaceFinder::execute( const ebs_String& commandA, const void* argPtrA )";
	const char* const vfr_VBF_IN_SIG = "void vfr_VbfFaceFinder::inProcess() const";
	const int32 vfr_VBF_COLUMN = 26;
}

vfr_VbfFaceFinder::vfr_VbfFaceFinder( const vfr_VbfFaceFinder& moduleA ) : ert_RefCounter(), epi_Module()
{
	copy( moduleA );
}

const ebs_ClassId& vfr_VbfFaceFinder::classId() const { return vfr_classIdArrG[ vfr_VbfFaceFinder_ID & 0xFFF ]; }

ebs_Object& vfr_VbfFaceFinder::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_VbfFaceFinder::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	copy( static_cast< const epi_Module& >( objectA ) );
	return *this;
}

void vfr_VbfFaceFinder::copy( const epi_Module& moduleA )
{
	if( &moduleA == this ) return;
	if( !moduleA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfr_VbfFaceFinder::operator=( const ebs_Object& objectA ) ", moduleA, classId() );
	const vfr_VbfFaceFinder& mL = static_cast< const vfr_VbfFaceFinder& >( moduleA );
	epi_Module::copy( mL );
	detectorE = mL.detectorE;
	fanE = mL.fanE;
}

void vfr_VbfFaceFinder::loadFileRefs()
{
	if( !detectorE.isEmpty() ) detectorE->loadFileRefs();
}

esm_OutStream& vfr_VbfFaceFinder::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), vfr_VBF_FACE_FINDER_VERSION, true );
	vfr_label( outA, "detector =", vfr_VBF_COLUMN, true );
	detectorE.write( outA );
	fanE.write( outA, vfr_VBF_COLUMN );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vfr_VbfFaceFinder::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vfr_VBF_FACE_FINDER_VERSION, true );
	vfr_expect( inA, "detector =" );
	detectorE.read( inA );
	// A stream below version 101 has no fan, and the module keeps the one it has.
	if( versionL >= 101 )
	{
		fanE.read( inA );
	}
	return inA;
}

// Stricter than the check in vfr_VdeFaceFinder: the detector has to be a vbf_Detector, and the
// cast in inProcess relies on that.
const vde_Detector& vfr_VbfFaceFinder::detector() const
{
	if( detectorE.isEmpty() ) throw ert_Error( "%s:\ndetector is missing", vfr_VBF_IN_SIG );
	if( !detectorE->isKindOf( vbf_classIdArrG[ vbf_Detector_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nincorrect detector attached (%s); must inherit vbf_Detector\nYou might want to use vfr_VdeFaceFinder instead of this class\n",
		                 vfr_VBF_IN_SIG, detectorE->classId().nameE );
	return *static_cast< const vde_Detector* >( detectorE.ptr() );
}

bool vfr_VbfFaceFinder::canExecute( const ebs_String& commandA ) const
{
	return commandA == "set range" || commandA == "set roll" || commandA == "set roll step range";
}

void* vfr_VbfFaceFinder::execute( const ebs_String& commandA, void* argPtrA )
{
	if( !canExecute( commandA ) ) return epi_Module::execute( commandA, argPtrA );
	if( argPtrA == nullptr ) throw ert_Error( "%s:\nno argument given for command '%s'", vfr_VBF_EXECUTE_SIG, commandA.cStr() );
	const float* fL = static_cast< const float* >( argPtrA );
	if( commandA == "set range" )
	{
		// Called for its checks only. It returns a const reference, so the detector to be changed
		// is fetched again from detectorE.
		detector();
		static_cast< vde_Detector* >( detectorE.ptr() )->setRange( fL[ 0 ], std::max( fL[ 0 ], fL[ 1 ] ) );
	}
	else if( commandA == "set roll" )
		fanE.setRoll( fL[ 0 ], true, vfr_VBF_EXECUTE_SIG );
	else
		fanE.setRollStepRange( fL[ 0 ], fL[ 1 ], vfr_VBF_EXECUTE_SIG );
	return nullptr;
}

// Follows the same course as vfr_FaceFinder::inProcess, but the detector does the whole scan and
// no border is added.
void vfr_VbfFaceFinder::inProcess() const
{
	const vbf_Detector& detL = static_cast< const vbf_Detector& >( detector() );
	vde_shareItems( commonDCRE, savedE );
	candE.clear();
	const ebs_Object& imageObjL = savedE.get( epi_MAIN_BYTE_IMAGE );
	if( !imageObjL.isKindOf( eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nimage is missing", vfr_VBF_IN_SIG );
	const eim_ByteImage& imageL = static_cast< const eim_ByteImage& >( imageObjL );
	const int32 pwL = detL.patchWidth(), phL = detL.patchHeight();
	if( fanE.stepsE <= 0 )
	{
		detL.process( imageL, candE.posArrE, candE.actArrE );
		candE.angleArrE.size( candE.posArrE.size() );
		candE.angleArrE.fill( 0.0f );
	}
	else
	{
		for( int32 iL = 0; iL < fanE.stepsE; iL++ )
		{
			viewE.assign( imageL, fanE.angle( iL ) );
			detL.process( viewE.workE, stepPosArrE, stepActArrE );
			candE.appendStep( viewE, stepPosArrE, stepActArrE, pwL, phL );
		}
		// Done after all steps, when the windows share the input's coordinates and one face may
		// have been found at several angles.
		vde_suppressOverlaps( 0.25f, pwL, phL, candE.posArrE, candE.actArrE, candE.angleArrE );
	}
	candE.rank();
}

void vfr_VbfFaceFinder::outProcess() const
{
	if( candE.done() )
	{
		commonDCRE.approved( false );
		return;
	}
	const vde_Detector& detL = detector();
	const int32 kL = candE.orderE[ candE.nextE++ ];
	const ets_Float3DVec& wL = candE.posArrE[ kL ];
	const int32 pwL = detL.patchWidth(), phL = detL.patchHeight();
	egp_SpatialGraph graphL;
	// Placed without a roll here, so the zeros for the centre have no effect; vfr_turnBack does
	// the turning with the angle of the candidate's view.
	vfr_placeRefGraph( detL.refGraph(), wL, 0.0f, 0.0f, 0.0f, graphL );
	vfr_turnBack( graphL, candE.angleArrE[ kL ], wL, pwL, phL );
	const ets_FloatRect boxL( wL.x, wL.y, wL.x + float( pwL ) * wL.z, wL.y + float( phL ) * wL.z );
	vfr_emitFace( commonDCRE, savedE, graphL, boxL, candE.actArrE[ kL ] );
}
