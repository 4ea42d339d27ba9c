#include "egc_HomTrf.h"

#include <cmath>
#include <string>
#include "ege_Cluster2D.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	inline uint16 phaseOf( double radiansA ) { return uint16( int64( std::lrint( radiansA * egc_PHASE_PER_RADIAN ) ) & 0xFFFF ); }

	/** the smallest s >= 1 with 2^s >= fA - 1 */
	int32 shiftFor( int32 fA )
	{
		int32 sL = 1;
		while( ( 1 << sL ) < fA - 1 ) sL++;
		return sL;
	}

	/** magnitudes of every jet of the values to unit length (all-zero jets stay) */
	template< class Getter > double jetFactor( int32 sizeA, Getter getA )
	{
		double sL = 0.0;
		for( int32 kL = 0; kL < sizeA; kL++ )
		{
			double aL = getA( kL );
			sL += aL * aL;
		}
		return sL > 0.0 ? 1.0 / std::sqrt( sL ) : 1.0;
	}
}

// ---------------------------------------------------------------- common transform part

void egc_GaborTrafo::assignParam( const evc_Trafo& trafoA )
{
	if( &trafoA == this ) return;
	gaborParamE = static_cast< const egc_GaborTrafo& >( trafoA ).gaborParamE;
	builtE = false;
}

ebs_Object& egc_GaborTrafo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
	{
		std::string sigL = std::string( "ebs_Object& " ) + classId().nameE + "::operator=( const ebs_Object& objectA ) ";
		ebs_throwCannotConvert( sigL.c_str(), objectA, classId() );
	}
	assignParam( static_cast< const evc_Trafo& >( objectA ) );
	return *this;
}

bool egc_GaborTrafo::operator==( const ebs_Object& objectA ) const
{
	return objectA.classId() == classId() && isCompatible( static_cast< const evc_Trafo& >( objectA ) );
}

bool egc_GaborTrafo::isCompatible( const evc_Trafo& trafoA ) const
{
	if( !trafoA.isKindOf( classId() ) ) return false;
	const egc_GaborTrafo& tL = static_cast< const egc_GaborTrafo& >( trafoA );
	if( !( tL.gaborParamE == gaborParamE ) ) return false;
	return tL.builtWidth() == 0 || builtWidth() == 0 || tL.builtWidth() == builtWidth();
}

esm_OutStream& egc_GaborTrafo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() ) outA.write( "gabor param = " );
	gaborParamE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& egc_GaborTrafo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	if( inA.isText() ) inA.expect( "gabor param =" );
	gaborParamE.read( inA );
	builtE = false;
	return inA;
}

void egc_FrqGaborTrafo::spectrum( const eim_Image& imageA ) const
{
	if( !builtE || frqTrafoE.imageWidth() != imageA.width() )
	{
		builtE = false;
		frqTrafoE.init( gaborParamE, imageA.width() );
		builtE = true;
	}
	frqTrafoE.createFrqImage( imageA, spectrumE );
}

int32 egc_wrapIndex( float vA, int32 sizeA )
{
	int32 iL = int16( std::lrintf( vA ) );
	if( sizeA <= 0 ) return 0;
	while( iL < 0 ) iL += sizeA;
	while( iL >= sizeA ) iL -= sizeA;
	return iL;
}

evc_CueCollection& egc_extractAbsCues( const evc_CueImage& imageA, const egc_GaborParam& gaborParamA,
                                       const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA )
{
	if( !outCueCollectionA.isKindOf( egc_cid( egc_AbsHomCueArr_ID ) ) )
		throw ert_Error( "evc_CueCollection& extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const: cannot store cues in '%s'",
		                 outCueCollectionA.classId().nameE );
	egc_AbsHomCueArr& arrL = static_cast< egc_AbsHomCueArr& >( outCueCollectionA );
	arrL.init( clusterA.size(), gaborParamA );
	for( int32 iL = 0; iL < clusterA.size(); iL++ )
		arrL.cue( iL, static_cast< const egc_AbsCue& >( imageA.cue( clusterA[ iL ].x, clusterA[ iL ].y ) ) );
	return outCueCollectionA;
}

// ---------------------------------------------------------------- homogeneous transforms

namespace
{
	inline float absOf( float vA ) { return vA; }
	inline float absOf( const ebs_AbsPhase& vA ) { return vA.abs; }
	inline float scaled( float vA, double fA ) { return float( vA * fA ); }
	inline ebs_AbsPhase scaled( const ebs_AbsPhase& vA, double fA ) { return ebs_AbsPhase( float( vA.abs * fA ), vA.phase ); }

	/** rows stored kernel-planar ((y size + k) width + x) become jet-major and unit length */
	template< class Value, class Arr > void transposeRows( Value* dataA, int32 widthA, int32 heightA, int32 sizeA, Arr& rowArrA )
	{
		rowArrA.size( widthA * sizeA );
		Value* bufL = rowArrA.data();
		for( int32 yL = 0; yL < heightA; yL++ )
		{
			Value* rowL = dataA + int64( yL ) * widthA * sizeA;
			for( int32 kL = 0; kL < sizeA; kL++ )
				for( int32 xL = 0; xL < widthA; xL++ ) bufL[ xL * sizeA + kL ] = rowL[ kL * widthA + xL ];
			for( int32 xL = 0; xL < widthA; xL++ )
			{
				const Value* jL = bufL + xL * sizeA;
				double fL = jetFactor( sizeA, [ & ]( int32 kA ) { return double( absOf( jL[ kA ] ) ); } );
				for( int32 kL = 0; kL < sizeA; kL++ ) rowL[ xL * sizeA + kL ] = scaled( jL[ kL ], std::fabs( fL ) );
			}
		}
	}

	/** the output must be of the cue image class the transform fills */
	template< class Image > Image& checkedOutput( const evc_Trafo& trafoA, evc_CueImage& outA )
	{
		if( !outA.isKindOf( trafoA.cueImageClassId() ) )
			throw ert_Error( "evc_CueImage& %s::transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const: outCueImageA '%s' must be '%s'",
			                 trafoA.classId().nameE, outA.classId().nameE, trafoA.cueImageClassId().nameE );
		return static_cast< Image& >( outA );
	}

	/** the checks both upsampling forms make before writing a plane */
	void checkPlane( const char* sigA, int32 kernelA, const eim_Image& rawA, int32 sizeA, const evc_CueImage& cueImgA )
	{
		int32 nL = cueImgA.width(), rL = rawA.width();
		if( nL < rL ) throw ert_RangeError( "%s : rawImageA larger than cueImgA", sigA );
		if( kernelA >= sizeA || kernelA < 0 ) throw ert_RangeError( "%s : kernelA >= cueImageA.cueSize()", sigA );
		if( rL < 1 || rawA.height() != rL || cueImgA.height() != nL || nL % rL != 0 )
			throw ert_RangeError( "%s : raw response %i x %i for a cue image %i x %i", sigA, rL, rawA.height(), nL, cueImgA.height() );
	}
}

const ebs_ClassId& egc_APhHomTrf::classId() const { return egc_cid( egc_APhHomTrf_ID ); }
const ebs_ClassId& egc_APhHomTrf::cueImageClassId() const { return egc_cid( egc_APhHomCueImg_ID ); }

void egc_APhHomTrf::transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const
{
	egc_APhHomCueImg& imgL = checkedOutput< egc_APhHomCueImg >( *this, outCueImageA );
	imgL.init( imageA.width(), imageA.height(), gaborParamE );
	spectrum( imageA );
	for( int32 iL = 0; iL < gaborParamE.size(); iL++ )
	{
		frqTrafoE.kernelResponse( iL, spectrumE, rawE );
		upsampleAlign( iL, rawE, frqTrafoE.kernel( iL ).kOffsetE, imgL );
	}
	transposeNormalize( imgL );
}

void egc_APhHomTrf::upsampleAlign( int32 kernelA, const eim_AbsPhaseImage& rawImageA, const ets_Float2DVec& kOffsetA, egc_APhHomCueImg& cueImgA ) const
{
	checkPlane( "void egc_APhHomTrf::upsampleAlign( int32 kernelA, const eim_FloatImage& rawImageA, egc_APhHomCueImag& cueImgA )", kernelA, rawImageA,
	            cueImgA.cueSize(), cueImgA );
	int32 nL = cueImgA.width(), rL = rawImageA.width(), sizeL = cueImgA.cueSize();
	ebs_AbsPhase* dstL = cueImgA.cueArr().valueData();
	const ebs_AbsPhase* rawL = rawImageA.data();
	if( nL == rL )
	{
		if( double( kOffsetA.x ) * kOffsetA.x + double( kOffsetA.y ) * kOffsetA.y > 0.0 )
			throw ert_Error( "void egc_APhHomTrf::upsampleAnPhaseCorrection(): (file %s, line %i) no shrinking but kOffsetA != 0",
			                 "Kernel/common/src/GaborCue/APhHomTrf", __LINE__ );
		for( int32 yL = 0; yL < nL; yL++ )
		{
			ebs_AbsPhase* rowL = dstL + ( int64( yL ) * sizeL + kernelA ) * nL;
			for( int32 xL = 0; xL < nL; xL++ ) rowL[ xL ] = rawL[ int64( yL ) * rL + xL ];
		}
		return;
	}
	int32 fL = nL / rL;
	int32 sL = shiftFor( fL );
	float stepL = 1.0f / float( 1 << sL );
	int32 maskL = fL - 1;
	uint16 dFL = phaseOf( kOffsetA.x );
	uint16 dCL = phaseOf( kOffsetA.x / stepL );
	for( int32 yL = 0; yL < nL; yL++ )
	{
		uint16 rowPhaseL = phaseOf( double( nL - yL ) * kOffsetA.y );
		int32 cyL = yL >> sL, fyL = yL & maskL;
		float tL = fyL * stepL;
		const ebs_AbsPhase* r0L = rawL + int64( cyL ) * rL;
		const ebs_AbsPhase* r1L = rawL + int64( cyL == rL - 1 ? 0 : cyL + 1 ) * rL;
		ebs_AbsPhase* rowL = dstL + ( int64( yL ) * sizeL + kernelA ) * nL;
		// vertical sample at raw column x
		auto sampleL = [ & ]( int32 xA, float& aA, uint16& pA )
		{
			if( fyL == 0 )
			{
				aA = r0L[ xA ].abs;
				pA = r0L[ xA ].phase.valueE;
				return;
			}
			aA = tL * r1L[ xA ].abs + ( 1.0f - tL ) * r0L[ xA ].abs;
			int16 dL = int16( uint16( r1L[ xA ].phase.valueE - r0L[ xA ].phase.valueE ) );
			pA = uint16( r0L[ xA ].phase.valueE + uint16( ( dL >> sL ) * fyL ) );
		};
		float a0L = 0.0f;
		uint16 p0L = 0;
		sampleL( 0, a0L, p0L );
		float aFirstL = a0L;
		uint16 pFirstL = p0L;
		for( int32 xL = 0; xL < rL; xL++ )
		{
			float a1L = aFirstL;
			uint16 p1L = pFirstL;
			if( xL + 1 < rL ) sampleL( xL + 1, a1L, p1L );
			uint16 qL = uint16( p0L + rowPhaseL + uint16( uint32( xL ) * dCL ) );
			uint16 uL = uint16( ( int16( uint16( p1L - p0L ) ) >> sL ) + dFL );
			float aL = a0L, daL = ( a1L - a0L ) * stepL;
			ebs_AbsPhase* oL = rowL + xL * fL;
			for( int32 iL = 0; iL < fL; iL++ )
			{
				oL[ iL ].abs = aL;
				oL[ iL ].phase.valueE = qL;
				qL = uint16( qL + uL );
				aL += daL;
			}
			a0L = a1L;
			p0L = p1L;
		}
	}
}

void egc_APhHomTrf::transposeNormalize( egc_APhHomCueImg& cueImgA ) const
{
	transposeRows( cueImgA.cueArr().valueData(), cueImgA.width(), cueImgA.height(), cueImgA.cueSize(), rowArrE );
}

const ebs_ClassId& egc_AbsHomTrf::classId() const { return egc_cid( egc_AbsHomTrf_ID ); }
const ebs_ClassId& egc_AbsHomTrf::cueImageClassId() const { return egc_cid( egc_AbsHomCueImg_ID ); }

void egc_AbsHomTrf::transform( const eim_Image& imageA, evc_CueImage& outCueImageA ) const
{
	egc_AbsHomCueImg& imgL = checkedOutput< egc_AbsHomCueImg >( *this, outCueImageA );
	imgL.init( imageA.width(), imageA.height(), gaborParamE );
	spectrum( imageA );
	for( int32 iL = 0; iL < gaborParamE.size(); iL++ )
	{
		frqTrafoE.kernelResponse( iL, spectrumE, rawE );
		upsampleAlign( iL, rawE, imgL );
	}
	transposeNormalize( imgL );
}

void egc_AbsHomTrf::upsampleAlign( int32 kernelA, const eim_FloatImage& rawImageA, egc_AbsHomCueImg& cueImgA ) const
{
	checkPlane( "void egc_AbsHomTrf::upsampleAlign( int32 kernelA, const eim_FloatImage& rawImageA, egc_AbsHomCueImag& cueImgA )", kernelA, rawImageA,
	            cueImgA.cueSize(), cueImgA );
	int32 nL = cueImgA.width(), rL = rawImageA.width(), sizeL = cueImgA.cueSize();
	float* dstL = cueImgA.cueArr().valueData();
	const float* rawL = rawImageA.data();
	int32 fL = nL / rL;
	int32 sL = nL == rL ? 0 : shiftFor( fL );
	float stepL = 1.0f / float( 1 << sL );
	int32 maskL = fL - 1;
	for( int32 yL = 0; yL < nL; yL++ )
	{
		float* rowL = dstL + ( int64( yL ) * sizeL + kernelA ) * nL;
		if( fL == 1 )
		{
			for( int32 xL = 0; xL < nL; xL++ ) rowL[ xL ] = rawL[ int64( yL ) * rL + xL ];
			continue;
		}
		int32 cyL = yL >> sL, fyL = yL & maskL;
		float tL = fyL * stepL;
		const float* r0L = rawL + int64( cyL ) * rL;
		const float* r1L = rawL + int64( cyL == rL - 1 ? 0 : cyL + 1 ) * rL;
		auto sampleL = [ & ]( int32 xA ) { return fyL == 0 ? r0L[ xA ] : tL * r1L[ xA ] + ( 1.0f - tL ) * r0L[ xA ]; };
		float a0L = sampleL( 0 ), aFirstL = a0L;
		for( int32 xL = 0; xL < rL; xL++ )
		{
			float a1L = xL + 1 < rL ? sampleL( xL + 1 ) : aFirstL;
			float aL = a0L, daL = ( a1L - a0L ) * stepL;
			float* oL = rowL + xL * fL;
			for( int32 iL = 0; iL < fL; iL++ )
			{
				oL[ iL ] = aL;
				aL += daL;
			}
			a0L = a1L;
		}
	}
}

void egc_AbsHomTrf::transposeNormalize( egc_AbsHomCueImg& cueImgA ) const
{
	transposeRows( cueImgA.cueArr().valueData(), cueImgA.width(), cueImgA.height(), cueImgA.cueSize(), rowArrE );
}

// ---------------------------------------------------------------- homogeneous cue images

template< class Arr > void egc_TmplHomCueImg< Arr >::initSize( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA )
{
	if( widthA < 0 || heightA < 0 || int64( widthA ) * heightA > 0x7FFFFFFF )
		throw ert_Error( "void %s::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA ): size %i x %i", classId().nameE, widthA, heightA );
	cueArrE.init( widthA * heightA, gaborParamA );
	widthE = widthA;
	heightE = heightA;
}

template< class Arr > void egc_TmplHomCueImg< Arr >::copySize( const egc_TmplHomCueImg& imageA )
{
	widthE = imageA.widthE;
	heightE = imageA.heightE;
	cueArrE = imageA.cueArrE;
}

template< class Arr > const evc_Cue& egc_TmplHomCueImg< Arr >::pixelCue( float xA, float yA ) const
{
	if( widthE <= 0 || heightE <= 0 ) throw ert_Error( "const evc_Cue& %s::cue( float xA, float yA ) const: the cue image is empty", classId().nameE );
	return cueArrE.cue( egc_wrapIndex( yA, heightE ) * widthE + egc_wrapIndex( xA, widthE ) );
}

template< class Arr > void egc_TmplHomCueImg< Arr >::writeImage( esm_OutStream& outA, const char* widthKeyA, const char* heightKeyA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	if( textL ) outA.write( widthKeyA );
	outA.write( widthE );
	if( textL ) outA.write( "\n" );
	if( textL ) outA.write( heightKeyA );
	outA.write( heightE );
	if( textL ) outA.write( "\ncue arr = " );
	cueArrE.write( outA );
	if( textL ) outA.write( "\n" );
}

template< class Arr > void egc_TmplHomCueImg< Arr >::readImage( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	int32 wL = 0, hL = 0;
	if( textL ) inA.expect( "width =" );
	inA.read( wL );
	if( textL ) inA.expect( "height =" );
	inA.read( hL );
	if( textL ) inA.expect( "cue arr =" );
	Arr arrL;
	arrL.read( inA );
	// the jets must cover the image exactly
	if( wL < 0 || hL < 0 || int64( wL ) * hL != int64( arrL.size() ) )
		inA.error( "esm_InStream& %s::read( esm_InStream& inA ): %i jets for %i x %i pixels", classId().nameE, arrL.size(), wL, hL );
	widthE = wL;
	heightE = hL;
	cueArrE = arrL;
}

template class egc_TmplHomCueImg< egc_APhHomCueArr >;
template class egc_TmplHomCueImg< egc_AbsHomCueArr >;

const ebs_ClassId& egc_APhHomCueImg::classId() const { return egc_cid( egc_APhHomCueImg_ID ); }

void egc_APhHomCueImg::deriveJet()
{
	kArrE = cueArrE.gaborParam().kArrE;
	interpJetE.gaborParamE = cueArrE.gaborParam();
	interpJetE.size( cueArrE.gaborParam().size() );
}

void egc_APhHomCueImg::init( int32 widthA, int32 heightA, const egc_GaborParam& gaborParamA )
{
	initSize( widthA, heightA, gaborParamA );
	deriveJet();
}

egc_APhHomCueImg& egc_APhHomCueImg::operator=( const egc_APhHomCueImg& imageA )
{
	if( &imageA == this ) return *this;
	copySize( imageA );
	deriveJet();
	return *this;
}

ebs_Object& egc_APhHomCueImg::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_APhHomCueImg_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_APhHomCueImg::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_APhHomCueImg& >( objectA ) );
}

const evc_Cue& egc_APhHomCueImg::cue( float xA, float yA ) const
{
	const egc_APhCue& jetL = static_cast< const egc_APhCue& >( pixelCue( xA, yA ) );
	float dxL = xA - float( int16( std::lrintf( xA ) ) ), dyL = yA - float( int16( std::lrintf( yA ) ) );
	if( dxL == 0.0f && dyL == 0.0f ) return jetL;
	int32 nL = jetL.size();
	for( int32 jL = 0; jL < nL; jL++ )
	{
		const ets_Float2DVec& kL = kArrE[ jL ];
		uint16 dpL = phaseOf( double( dxL * kL.x - dyL * kL.y ) );
		interpJetE[ jL ] = ebs_AbsPhase( jetL[ jL ].abs, ebs_Phase( uint16( jetL[ jL ].phase.valueE + dpL ) ) );
	}
	return interpJetE;
}

bool egc_APhHomCueImg::acceptsCue( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( egc_APhCue_ID ); }
const ebs_ClassId& egc_APhHomCueImg::cueCollectionClassId() const { return egc_cid( egc_APhHomCueArr_ID ); }

evc_CueCollection& egc_APhHomCueImg::extractCues( const ege_Cluster2D&, evc_CueCollection& ) const
{
	throw ert_NotImplementedError( "evc_CueCollection& egc_APhHomCueImg::extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const: function is not implemented" );
}

esm_OutStream& egc_APhHomCueImg::write( esm_OutStream& outA ) const
{
	writeImage( outA, "width =   ", "height =  " );
	return outA;
}

esm_InStream& egc_APhHomCueImg::read( esm_InStream& inA )
{
	readImage( inA );
	deriveJet();
	return inA;
}

const ebs_ClassId& egc_AbsHomCueImg::classId() const { return egc_cid( egc_AbsHomCueImg_ID ); }

egc_AbsHomCueImg& egc_AbsHomCueImg::operator=( const egc_AbsHomCueImg& imageA )
{
	if( &imageA != this ) copySize( imageA );
	return *this;
}

ebs_Object& egc_AbsHomCueImg::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_AbsHomCueImg_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_AbsHomCueImg::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_AbsHomCueImg& >( objectA ) );
}

bool egc_AbsHomCueImg::acceptsCue( const ebs_ClassId& classIdA ) const { return classIdA.isDerivedFrom( egc_AbsCue_ID ); }
const ebs_ClassId& egc_AbsHomCueImg::cueCollectionClassId() const { return egc_cid( egc_AbsHomCueArr_ID ); }

evc_CueCollection& egc_AbsHomCueImg::extractCues( const ege_Cluster2D& clusterA, evc_CueCollection& outCueCollectionA ) const
{
	return egc_extractAbsCues( *this, cueArrE.gaborParam(), clusterA, outCueCollectionA );
}

esm_OutStream& egc_AbsHomCueImg::write( esm_OutStream& outA ) const
{
	writeImage( outA, "width =       ", "height =      " );
	return outA;
}

esm_InStream& egc_AbsHomCueImg::read( esm_InStream& inA )
{
	readImage( inA );
	return inA;
}
