#include "vlf_Feature.h"

#include "ets_SmallMats.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "eim_ByteImage.h"
#include "eim_NumImages.h"
#include "ert_Error.h"
#include "vlf_Init.h"
#include "vlf_Records.h"

namespace
{
	const ebs_ClassId& featureId() { return vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ]; }

	[[noreturn]] void notAvailable( const char* signatureA, const ebs_Object& objA, bool capitalA )
	{
		throw ert_Error( capitalA ? "%s:\nFunction is not available in %s" : "%s:\nfunction is not available in %s", signatureA, objA.classId().nameE );
	}
}

ebs_Object& vlf_Feature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( featureId() ) ) ebs_throwCannotConvert( "ebs_Object& vlf_Feature::operator=( const ebs_Object& objectA ) ", objectA, featureId() );
	return *this;
}

bool vlf_Feature::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( featureId() ); }
const ebs_ClassId& vlf_Feature::classId() const { return featureId(); }

int32 vlf_Feature::transRange() const { return int32( std::floor( 2.0f * specs().transDevE ) ); }
int32 vlf_Feature::atoms() const { notAvailable( "int32 vlf_Feature::atoms() const", *this, false ); }
int32 vlf_Feature::stages() const { notAvailable( "int32 vlf_Feature::stages() const", *this, false ); }
int32 vlf_Feature::activeStages() const { notAvailable( "int32 vlf_Feature::activeStages() const", *this, false ); }
float vlf_Feature::fpr( int32 ) const { notAvailable( "float vlf_Feature::fpr( int32 stagesA ) const", *this, false ); }
const vlf_Specs& vlf_Feature::specs() const { notAvailable( "const vlf_Specs& vlf_Feature::specs() const", *this, false ); }
int32 vlf_Feature::patchWidth() const { notAvailable( "virtual int32 vlf_Feature::patchWidth() const", *this, true ); }
int32 vlf_Feature::patchHeight() const { notAvailable( "virtual int32 vlf_Feature::patchHeight() const", *this, true ); }

void vlf_Feature::specs( const vlf_Specs& )
{
	throw ert_Error( "%s:\ncannot set specs in %s", "virtual void vlf_Feature::specs( const vlf_Specs& specsA )", classId().nameE );
}

void vlf_Feature::activeStages( int32 ) { notAvailable( "virtual void vlf_Feature::activeStages( int32 stagesA )", *this, true ); }
void vlf_Feature::resetActiveStages() { notAvailable( "virtual void vlf_Feature::resetActiveStages()", *this, true ); }
void vlf_Feature::checkIntegrity() const { notAvailable( "virtual void vlf_Feature::checkIntegrity() const", *this, true ); }

int32 vlf_Feature::evaluate( const vlf_Patch& patchA ) const
{
	vlf_Opinion opinionL;
	return evaluate( patchA, opinionL );
}

int32 vlf_Feature::evaluate( const vlf_Patch& patchA, float ) const { return evaluate( patchA ); }
int32 vlf_Feature::evaluate( const vlf_Patch& patchA, float, vlf_Opinion& opinionA ) const { return evaluate( patchA, opinionA ); }

// ---------------------------------------------------------------- configuration commands

namespace
{
	const char* const vlf_CONFIGURE_SIG = "void vlf_configure( vlf_Feature& featureA, const ebs_String& commandA )";

	[[noreturn]] void cannotParse( const std::string& textA )
	{
		throw ert_Error( "%s:\nCould not parse \"%s\"\nValid commads are:\nmirror [hor|vert]\nroll <angle(deg)>\nactive stages = [all|<number>]\n"
		                 "clip stages = <number>\nspecs [pan|tilt|roll] = <angle(deg)>\n",
		                 vlf_CONFIGURE_SIG, textA.c_str() );
	}

	bool startsWith( const std::string& sA, const char* prefixA, std::string& restA )
	{
		const std::string pL( prefixA );
		if( sA.compare( 0, pL.size(), pL ) != 0 ) return false;
		restA = sA.substr( pL.size() );
		return true;
	}

	// a number that does not parse would silently become 0 (an accept-all feature for
	// "active stages"), so the whole command list is refused instead
	double number( const std::string& restA, bool integerA, const std::string& textA )
	{
		if( restA.empty() ) cannotParse( textA );
		char* endL = nullptr;
		errno = 0;
		const double vL = integerA ? double( std::strtol( restA.c_str(), &endL, 10 ) ) : std::strtod( restA.c_str(), &endL );
		if( errno != 0 || endL == nullptr || *endL != '\0' || !std::isfinite( vL ) ) cannotParse( textA );
		if( integerA && ( vL < -2147483647.0 || vL > 2147483647.0 ) ) cannotParse( textA );
		return vL;
	}
}

void vlf_configure( vlf_Feature& featureA, const ebs_String& commandA )
{
	if( commandA.length() == 0 ) return;
	std::string textL;
	for( int32 iL = 0; iL < commandA.length(); iL++ )
		if( commandA.cStr()[ iL ] != ' ' && commandA.cStr()[ iL ] != '\t' ) textL.push_back( commandA.cStr()[ iL ] );
	// a command of blanks only is refused like one without its ';'
	if( textL.empty() || textL.back() != ';' ) throw ert_Error( "%s:\ncommand '%s' must terminate with ';'", vlf_CONFIGURE_SIG, textL.c_str() );
	size_t startL = 0;
	while( startL < textL.size() )
	{
		const size_t endL = textL.find( ';', startL );
		const std::string cL = textL.substr( startL, endL - startL );
		startL = endL + 1;
		std::string restL;
		if( cL == "mirrorhor" ) featureA.mirror( 0 );
		else if( cL == "mirrorver" ) featureA.mirror( 90 );
		else if( startsWith( cL, "roll", restL ) ) featureA.roll( float( number( restL, false, textL ) ) );
		else if( startsWith( cL, "activestages=all", restL ) ) featureA.resetActiveStages();
		else if( startsWith( cL, "activestages=", restL ) ) featureA.activeStages( int32( number( restL, true, textL ) ) );
		else if( startsWith( cL, "clipstages=", restL ) ) featureA.activeStages( featureA.stages() - int32( number( restL, true, textL ) ) );
		else
		{
			float vlf_Specs::*fieldL = nullptr;
			if( startsWith( cL, "specspan=", restL ) ) fieldL = &vlf_Specs::panE;
			else if( startsWith( cL, "specstilt=", restL ) ) fieldL = &vlf_Specs::tiltE;
			else if( startsWith( cL, "specsroll=", restL ) ) fieldL = &vlf_Specs::rollE;
			else cannotParse( textL );
			vlf_Specs specsL = featureA.specs();
			specsL.*fieldL = float( int32( number( restL, true, textL ) ) );
			featureA.specs( specsL );
		}
	}
}

// ---------------------------------------------------------------- left / right ids

namespace
{
	std::string replaced( std::string sA, const std::string& fromA, const std::string& toA )
	{
		for( size_t pL = sA.find( fromA ); pL != std::string::npos; pL = sA.find( fromA, pL + toA.size() ) ) sA.replace( pL, fromA.size(), toA );
		return sA;
	}

	/** the name with "Left" and "Right" swapped */
	std::string mirrorName( const std::string& nameA, const char* signatureA, const char* wordA )
	{
		if( nameA.find( "####" ) != std::string::npos )
			throw ert_Error( "%s:\npartial string '####' is used as %s in node registry", signatureA, wordA );
		return replaced( replaced( replaced( nameA, "Left", "####" ), "Right", "Left" ), "####", "Right" );
	}
}

ebs_IntArr vlf_leftRightIdMap( const ebs_IntAssoc& assocA )
{
	const char* sigL = "ebs_IntArr vlf_leftRightIdMap( const ebs_IntAssoc& assocA )";
	ebs_IntArr mapL;
	auto containsL = [ & ]( int32 idA )
	{
		for( int32 iL = 0; iL < mapL.size(); iL++ )
			if( mapL[ iL ] == idA ) return true;
		return false;
	};
	for( int32 iL = 0; iL < assocA.count(); iL++ )
	{
		const std::string nameL( assocA.stringsE[ iL ]->cStr() );
		if( nameL.find( "Left" ) == std::string::npos ) continue;
		int32 rightL = 0;
		if( !assocA.value( ebs_String( mirrorName( nameL, sigL, "indentifier" ).c_str() ), rightL ) ) continue;
		const int32 leftL = assocA.keysE[ iL ];
		if( !containsL( leftL ) )
		{
			mapL.append( leftL );
			mapL.append( rightL );
		}
		else if( !containsL( rightL ) )
		{
			throw ert_Error( "%s:\nid mismatch (%i, %i)", sigL, leftL, rightL );
		}
	}
	return mapL;
}

int32 vlf_mirrorId( const ebs_IntAssoc& assocA, int32 idA )
{
	ebs_String nameL;
	if( !assocA.string( idA, nameL ) ) return idA;
	const std::string sL( nameL.cStr() );
	if( sL.find( "Left" ) == std::string::npos && sL.find( "Right" ) == std::string::npos ) return idA;
	int32 idL = idA;
	if( !assocA.value( ebs_String( mirrorName( sL, "int32 vlf_mirrorId( const ebs_IntAssoc& assocA, int32 idA )", "identifier" ).c_str() ), idL ) )
		return idA;
	return idL;
}

// ---------------------------------------------------------------- integral images

void vlf_integralImages( const uint8* pixelsA, int32 strideA, int32 widthA, int32 heightA, uint32* sumA, uint32* squareA )
{
	const int64 rowL = int64( widthA ) + 1;
	for( int64 xL = 0; xL < rowL; xL++ ) sumA[ xL ] = squareA[ xL ] = 0;
	for( int32 yL = 1; yL <= heightA; yL++ )
	{
		const uint8* pL = pixelsA + int64( yL - 1 ) * strideA;
		uint32* sL = sumA + yL * rowL;
		uint32* qL = squareA + yL * rowL;
		sL[ 0 ] = qL[ 0 ] = 0;
		uint32 rowSumL = 0, rowSqL = 0;
		for( int32 xL = 1; xL <= widthA; xL++ )
		{
			const uint32 vL = pL[ xL - 1 ];
			rowSumL += vL;
			rowSqL += vL * vL;
			sL[ xL ] = sL[ xL - rowL ] + rowSumL;
			qL[ xL ] = qL[ xL - rowL ] + rowSqL;
		}
	}
}

void vlf_integralImages( const eim_ByteImage& imageA, eim_IntImage& sumA, eim_IntImage& squareA )
{
	sumA.size( imageA.width() + 1, imageA.height() + 1 );
	squareA.size( imageA.width() + 1, imageA.height() + 1 );
	vlf_integralImages( imageA.data(), imageA.width(), imageA.width(), imageA.height(), reinterpret_cast< uint32* >( sumA.pixels() ),
	                    reinterpret_cast< uint32* >( squareA.pixels() ) );
}

void vlf_checkWarpable( const ets_Float2DAlt& altA, const char* sigA )
{
	const double detL = double( altA.mat.a11 ) * altA.mat.a22 - double( altA.mat.a12 ) * altA.mat.a21;
	bool okL = std::isfinite( detL ) && detL != 0.0;
	if( okL )
	{
		ets_Float2DAlt invL( altA );
		invL.invert();
		// the warp steps through the source in 16.16 fixed point
		for( float vL : { invL.mat.a11, invL.mat.a12, invL.mat.a21, invL.mat.a22, invL.vec.x, invL.vec.y } ) okL = okL && std::isfinite( vL ) && std::fabs( vL ) < 30000.0f;
	}
	if( !okL ) throw ert_Error( "%s:\nthe graph cannot be aligned for the warp (determinant %g)", sigA, detL );
}
