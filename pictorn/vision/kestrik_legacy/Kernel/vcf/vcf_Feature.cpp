#include "vcf_Feature.h"

#include <cmath>

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_Init.h"

// ---------------------------------------------------------------- vcf_Feature

namespace
{
	[[noreturn]] void notAvailable( const char* signatureA, const ebs_Object& objA )
	{
		throw ert_Error( "%s:\nfunction is not available in %s", signatureA, objA.classId().nameE );
	}
}

bool vcf_Feature::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vcf_classIdArrG[ vcf_Feature_ID & 0xFFF ] ); }
const ebs_ClassId& vcf_Feature::classId() const { return vcf_classIdArrG[ vcf_Feature_ID & 0xFFF ]; }
int32 vcf_Feature::transRange() const { return int32( 2.0 * double( specs().transDevE ) ); }
int32 vcf_Feature::patchWidth() const { notAvailable( "int32 vcf_Feature::patchWidth() const", *this ); }
int32 vcf_Feature::patchHeight() const { notAvailable( "int32 vcf_Feature::patchHeight() const", *this ); }
int32 vcf_Feature::atoms() const { notAvailable( "int32 vcf_Feature::atoms() const", *this ); }
int32 vcf_Feature::stages() const { notAvailable( "int32 vcf_Feature::stages() const", *this ); }
int32 vcf_Feature::activeStages() const { notAvailable( "int32 vcf_Feature::activeStages() const", *this ); }
float vcf_Feature::fpr( int32 ) const { notAvailable( "float vcf_Feature::fpr( int32 stagesA ) const", *this ); }
const vcf_Specs& vcf_Feature::specs() const { notAvailable( "const vcf_Specs& vcf_Feature::specs() const", *this ); }
void vcf_Feature::specs( const vcf_Specs& )
{
	throw ert_Error( "%s:\ncannot set specs in %s", "void vcf_Feature::specs( const vcf_Specs& specsA )", classId().nameE );
}
void vcf_Feature::activeStages( int32 ) { notAvailable( "void vcf_Feature::activeStages( int32 stagesA )", *this ); }
void vcf_Feature::resetActiveStages() { notAvailable( "void vcf_Feature::resetActiveStages()", *this ); }
void vcf_Feature::checkIntegrity() const { notAvailable( "void vcf_Feature::checkIntegrity() const", *this ); }
float vcf_Feature::activity( const vcf_Patch& ) const { notAvailable( "float vcf_Feature::activity( const vcf_Patch& patchA ) const", *this ); }
int32 vcf_Feature::evaluate( const vcf_Patch&, vcf_Opinion& ) const
{
	notAvailable( "int32 vcf_Feature::evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const", *this );
}
int32 vcf_Feature::evaluate( const vcf_Patch& patchA ) const
{
	vcf_Opinion opinionL;
	opinionL.reset();
	return evaluate( patchA, opinionL );
}
int32 vcf_Feature::evaluate( const vcf_Patch& patchA, float ) const { return evaluate( patchA ); }
int32 vcf_Feature::evaluate( const vcf_Patch& patchA, float, vcf_Opinion& opinionA ) const { return evaluate( patchA, opinionA ); }
void vcf_Feature::roll( float ) { notAvailable( "void vcf_Feature::roll( float angleA )", *this ); }
void vcf_Feature::mirror( float ) { notAvailable( "void vcf_Feature::mirror( float angleA )", *this ); }

// ---------------------------------------------------------------- rectangle atoms

namespace
{
	/** cell grid and weights of each shape, rows top first */
	struct RectShape
	{
		int32 cols, rows;
		int8 weights[ 9 ];
	};

	const RectShape vcf_RECT_SHAPES[ 19 ] = {
		{ 2, 1, { 1, -1 } },
		{ 3, 1, { 1, -2, 1 } },
		{ 4, 1, { 1, -1, -1, 1 } },
		{ 1, 2, { 1, -1 } },
		{ 1, 3, { 1, -2, 1 } },
		{ 1, 4, { 1, -1, -1, 1 } },
		{ 3, 3, { 1, 1, 1, 1, -8, 1, 1, 1, 1 } },
		{ 2, 2, { 1, -1, -1, 1 } },
		{ 2, 2, { 1, -3, 1, 1 } },
		{ 2, 2, { 1, 1, 1, -3 } },
		{ 2, 2, { 1, 1, -3, 1 } },
		{ 2, 2, { -3, 1, 1, 1 } },
		{ 3, 2, { 1, -5, 1, 1, 1, 1 } },
		{ 3, 2, { 1, 1, 1, 1, -5, 1 } },
		{ 2, 3, { 1, 1, 1, -5, 1, 1 } },
		{ 2, 3, { 1, 1, -5, 1, 1, 1 } },
		{ 3, 2, { 1, -1, 1, -1, 1, -1 } },
		{ 2, 3, { 1, -1, -1, 1, 1, -1 } },
		{ 1, 1, { 1 } },
	};

	/** a shape change: the new shape and whether the response flips */
	struct ShapeMove
	{
		int8 to;
		bool negated;
	};

	const ShapeMove vcf_ROTATE_RIGHT[ 19 ] = { { 3, false }, { 4, false }, { 5, false }, { 0, true }, { 1, false }, { 2, false }, { 6, false },
	                                           { 7, true }, { 9, false }, { 10, false }, { 11, false }, { 8, false }, { 14, false },
	                                           { 15, false }, { 13, false }, { 12, false }, { 17, true }, { 16, false }, { 18, false } };
	const ShapeMove vcf_ROTATE_LEFT[ 19 ] = { { 3, true }, { 4, false }, { 5, false }, { 0, false }, { 1, false }, { 2, false }, { 6, false },
	                                          { 7, true }, { 11, false }, { 8, false }, { 9, false }, { 10, false }, { 15, false },
	                                          { 14, false }, { 12, false }, { 13, false }, { 17, false }, { 16, true }, { 18, false } };
	const ShapeMove vcf_MIRROR_X[ 19 ] = { { 0, true }, { 1, false }, { 2, false }, { 3, false }, { 4, false }, { 5, false }, { 6, false },
	                                       { 7, true }, { 11, false }, { 10, false }, { 9, false }, { 8, false }, { 12, false },
	                                       { 13, false }, { 15, false }, { 14, false }, { 16, false }, { 17, true }, { 18, false } };
	const ShapeMove vcf_MIRROR_Y[ 19 ] = { { 0, false }, { 1, false }, { 2, false }, { 3, true }, { 4, false }, { 5, false }, { 6, false },
	                                       { 7, true }, { 9, false }, { 8, false }, { 11, false }, { 10, false }, { 13, false },
	                                       { 12, false }, { 14, false }, { 15, false }, { 16, true }, { 17, false }, { 18, false } };

	int32 checkedShape( int32 shapeA, const char* signatureA )
	{
		if( shapeA < 0 || shapeA > 18 ) throw ert_Error( "%s: unhandled type '%i'", signatureA, shapeA );
		return shapeA;
	}

	/** sum of channel cA over [xA, xA + wA) x [yA, yA + hA) of the window (wraps like the integral image) */
	uint32 boxSum( const int32* ptrA, int32 intWidthA, int32 xA, int32 yA, int32 wA, int32 hA, int32 cA )
	{
		const int32* p0L = ptrA + int64( yA ) * intWidthA + int64( xA ) * 4 + cA;
		const int32* p1L = p0L + int64( hA ) * intWidthA;
		return uint32( p1L[ wA * 4 ] ) - uint32( p1L[ 0 ] ) - uint32( p0L[ wA * 4 ] ) + uint32( p0L[ 0 ] );
	}
}

int32 vcf_RectData::extentWidth() const { return vcf_RECT_SHAPES[ std::min( shape(), 18 ) ].cols * w; }
int32 vcf_RectData::extentHeight() const { return vcf_RECT_SHAPES[ std::min( shape(), 18 ) ].rows * h; }

bool vcf_RectData::inside( int32 patchWidthA, int32 patchHeightA ) const
{
	if( shape() > 18 ) throw ert_Error( "%s:\ninvalid type", "bool vcf_RectData::inside( int32 patchWidthA, int32 patchHeightA ) const" );
	return x + extentWidth() <= patchWidthA && y + extentHeight() <= patchHeightA;
}

void vcf_RectData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const
{
	if( !inside( patchWidthA, patchHeightA ) )
		throw ert_Error( "%s:\nIntegrity test failed", "void vcf_RectData::checkIntegrity( int32 patchWidthA, int32 patchHeightA ) const" );
}

int32 vcf_RectData::patternSum( const vcf_Patch& patchA ) const
{
	const RectShape& sL = vcf_RECT_SHAPES[ shape() ];
	uint32 sumL = 0;
	for( int32 rL = 0; rL < sL.rows; rL++ )
		for( int32 cL = 0; cL < sL.cols; cL++ )
			sumL += uint32( int32( sL.weights[ rL * sL.cols + cL ] ) ) *
			        boxSum( patchA.sumPtrE, patchA.intWidthE, x + cL * w, y + rL * h, w, h, color() );
	return int32( sumL );
}

float vcf_RectData::activity( const vcf_Patch& patchA, int32 kA ) const
{
	const int64 rL = int64( int32( uint32( patternSum( patchA ) ) * uint32( argWeight ) ) );
	const int64 vL = ( int64( kA ) * rL + argOffset ) >> 24;
	const int32 binL = int32( std::max< int64 >( 0, std::min< int64 >( 15, vL ) ) );
	return float( int32( actArr[ binL ] ) * ( 1 << actShift ) ) / 65536.0f;
}

void vcf_RectData::negate()
{
	argOffset = 0x0fffffff - argOffset;
	std::reverse( actArr, actArr + 16 );
}

namespace
{
	void applyMove( vcf_RectData& dA, const ShapeMove* tableA, const char* signatureA )
	{
		const ShapeMove& mL = tableA[ checkedShape( dA.shape(), signatureA ) ];
		dA.shapeColor = uint8( ( mL.to << 2 ) | dA.color() );
		if( mL.negated ) dA.negate();
	}
}

void vcf_RectData::rotateRight( int32 patchHeightA )
{
	const char* sigL = "void vcf_RectData::rotateRight( int32 patchHeightA )";
	checkedShape( shape(), sigL );
	const int32 nxL = patchHeightA - y - extentHeight();
	const int32 nyL = x;
	std::swap( w, h );
	x = uint8( nxL );
	y = uint8( nyL );
	applyMove( *this, vcf_ROTATE_RIGHT, sigL );
}

void vcf_RectData::rotateLeft( int32 patchWidthA )
{
	const char* sigL = "void vcf_RectData::rotateLeft( int32 patchWidthA )";
	checkedShape( shape(), sigL );
	const int32 nxL = y;
	const int32 nyL = patchWidthA - x - extentWidth();
	std::swap( w, h );
	x = uint8( nxL );
	y = uint8( nyL );
	applyMove( *this, vcf_ROTATE_LEFT, sigL );
}

void vcf_RectData::mirrorX( int32 patchWidthA )
{
	const char* sigL = "void vcf_RectData::mirrorX( int32 patchWidthA )";
	checkedShape( shape(), sigL );
	x = uint8( patchWidthA - x - extentWidth() );
	applyMove( *this, vcf_MIRROR_X, sigL );
}

void vcf_RectData::mirrorY( int32 patchHeightA )
{
	const char* sigL = "void vcf_RectData::mirrorY( vcf_RFRect& rectA, int32 patchHeightA )";
	checkedShape( shape(), sigL );
	y = uint8( patchHeightA - y - extentHeight() );
	applyMove( *this, vcf_MIRROR_Y, sigL );
}

void vcf_RectData::write( esm_OutStream& outA ) const
{
	if( !outA.isText() )
	{
		outA.write( x ).write( y ).write( w ).write( h ).write( shapeColor ).write( argOffset ).write( argWeight );
		for( int8 aL : actArr ) outA.write( aL );
		outA.write( actShift );
		return;
	}
	outA.write( "x = " ).write( int32( x ) ).write( " y = " ).write( int32( y ) ).write( " w = " ).write( int32( w ) ).write( " h = " ).write( int32( h ) );
	outA.write( " shape = " ).write( shape() ).write( " color = " ).write( color() );
	outA.write( "\narg offset = " ).write( argOffset ).write( " arg weight = " ).write( int32( argWeight ) );
	outA.write( "\nact arr = ( " );
	for( int32 iL = 0; iL < 16; iL++ )
	{
		if( iL > 0 ) outA.write( ", " );
		outA.write( int32( actArr[ iL ] ) );
	}
	outA.write( " )\nact shift = " ).write( int32( actShift ) ).write( "\n" );
}

void vcf_RectData::read( esm_InStream& inA )
{
	const char* sigL = "void vcf_RectData::read( esm_InStream& inA )";
	if( !inA.isText() )
	{
		inA.read( x ).read( y ).read( w ).read( h ).read( shapeColor ).read( argOffset ).read( argWeight );
		for( int8& aL : actArr ) inA.read( aL );
		inA.read( actShift );
		return;
	}
	auto byteL = [ & ]( const char* labelA, int32 maxA ) -> int32
	{
		int32 vL = 0;
		inA.expect( labelA );
		inA.read( vL );
		if( vL < 0 || vL > maxA ) inA.error( "%s: %s %i outside [0, %i]", sigL, labelA, vL, maxA );
		return vL;
	};
	x = uint8( byteL( "x =", 255 ) );
	y = uint8( byteL( "y =", 255 ) );
	w = uint8( byteL( "w =", 255 ) );
	h = uint8( byteL( "h =", 255 ) );
	int32 shapeL = byteL( "shape =", 18 );
	int32 colorL = byteL( "color =", 3 );
	shapeColor = uint8( ( shapeL << 2 ) | colorL );
	inA.expect( "arg offset =" );
	inA.read( argOffset );
	argWeight = uint16( byteL( "arg weight =", 65535 ) );
	inA.expect( "act arr =" );
	inA.expect( "(" );
	for( int32 iL = 0; iL < 16; iL++ )
	{
		if( iL > 0 ) inA.expect( "," );
		int32 vL = 0;
		inA.read( vL );
		if( vL < -128 || vL > 127 ) inA.error( "%s: activity %i outside [-128, 127]", sigL, vL );
		actArr[ iL ] = int8( vL );
	}
	inA.expect( ")" );
	actShift = uint8( byteL( "act shift =", 16 ) );
}

// ---------------------------------------------------------------- vcf_RectFeature

vcf_RectFeature::vcf_RectFeature() : patchWidthE( 0 ), patchHeightE( 0 ), invAreaE( 0.0f ), minVarianceE( 0.0f ), activeStagesE( 0 ) {}

const ebs_ClassId& vcf_RectFeature::classId() const { return vcf_classIdArrG[ vcf_RectFeature_ID & 0xFFF ]; }

ebs_Object& vcf_RectFeature::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vcf_RectFeature::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA == this ) return *this;
	const vcf_RectFeature& fL = static_cast< const vcf_RectFeature& >( objectA );
	patchWidthE = fL.patchWidthE;
	patchHeightE = fL.patchHeightE;
	invAreaE = fL.invAreaE;
	minVarianceE = fL.minVarianceE;
	stageSizeArrE = fL.stageSizeArrE;
	rejThrArrE = fL.rejThrArrE;
	fprArrE = fL.fprArrE;
	specsE = static_cast< const ebs_Object& >( fL.specsE );
	activeStagesE = fL.activeStagesE;
	atomsE = fL.atomsE;
	return *this;
}

esm_OutStream& vcf_RectFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	bool tL = outA.isText();
	auto labelL = [ & ]( const char* textA ) { if( tL ) outA.write( textA ); };
	labelL( "patch width =     " );
	outA.write( patchWidthE );
	labelL( "\npatch height =    " );
	outA.write( patchHeightE );
	labelL( "\ninv area =        " );
	outA.write( invAreaE );
	labelL( "\nmin variance =    " );
	outA.write( minVarianceE );
	labelL( "\nstage size arr =  " );
	stageSizeArrE.write( outA );
	labelL( "\nrej thr arr =     " );
	rejThrArrE.write( outA );
	labelL( "\nfpr arr =         " );
	fprArrE.write( outA );
	labelL( "\nspecs =           " );
	specsE.write( outA );
	labelL( "active stages =   " );
	outA.write( activeStagesE );
	labelL( "\n" );
	for( const vcf_RectData& aL : atomsE ) aL.write( outA );
	return outA;
}

esm_InStream& vcf_RectFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vcf_RectFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	bool tL = inA.isText();
	auto labelL = [ & ]( const char* textA ) { if( tL ) inA.expect( textA ); };
	labelL( "patch width =" );
	inA.read( patchWidthE );
	labelL( "patch height =" );
	inA.read( patchHeightE );
	labelL( "inv area =" );
	inA.read( invAreaE );
	labelL( "min variance =" );
	inA.read( minVarianceE );
	labelL( "stage size arr =" );
	stageSizeArrE.read( inA );
	labelL( "rej thr arr =" );
	rejThrArrE.read( inA );
	labelL( "fpr arr =" );
	fprArrE.read( inA );
	labelL( "specs =" );
	specsE.read( inA );
	labelL( "active stages =" );
	inA.read( activeStagesE );
	if( patchWidthE < 0 || patchHeightE < 0 || patchWidthE > 255 || patchHeightE > 255 )
		inA.error( "%s: patch size %i x %i outside [0, 255]", sigL, patchWidthE, patchHeightE );
	int64 atomsL = 0;
	for( int32 iL = 0; iL < stageSizeArrE.size(); iL++ )
	{
		if( stageSizeArrE[ iL ] < 0 ) inA.error( "%s: stage %i has %i atoms", sigL, iL, int32( stageSizeArrE[ iL ] ) );
		atomsL += stageSizeArrE[ iL ];
	}
	if( rejThrArrE.size() != stages() ) inA.error( "%s: %i rejection thresholds for %i stages", sigL, rejThrArrE.size(), stages() );
	if( activeStagesE < 0 || activeStagesE > stages() ) inA.error( "%s: active stages %i outside [0, %i]", sigL, activeStagesE, stages() );
	// an atom takes at least 26 bytes in binary and 60 in text
	const int64 leftL = inA.remaining();
	if( leftL >= 0 && atomsL * ( tL ? 60 : 26 ) > leftL ) inA.error( "%s: %lli atoms exceed the %lli bytes left", sigL, atomsL, leftL );
	atomsE.assign( size_t( atomsL ), vcf_RectData() );
	for( vcf_RectData& aL : atomsE ) aL.read( inA );
	checkIntegrity();
	return inA;
}

void vcf_RectFeature::checkIntegrity() const
{
	for( const vcf_RectData& aL : atomsE ) aL.checkIntegrity( patchWidthE, patchHeightE );
}

float vcf_RectFeature::variance( const vcf_Patch& patchA ) const
{
	const float sL = float( int32( boxSum( patchA.sumPtrE, patchA.intWidthE, 0, 0, patchWidthE, patchHeightE, 0 ) ) );
	const float qL = float( boxSum( patchA.sqrPtrE, patchA.intWidthE, 0, 0, patchWidthE, patchHeightE, 0 ) );
	return invAreaE * qL - ( invAreaE * sL ) * ( invAreaE * sL );
}

float vcf_RectFeature::activity( const vcf_Patch& patchA ) const
{
	const float varL = std::max( variance( patchA ), std::max( minVarianceE, 1e-6f ) );
	const int32 kL = int32( std::lround( 16384.0f / std::sqrt( varL ) ) );
	int32 endL = 0;
	for( int32 sL = 0; sL < activeStagesE; sL++ ) endL += stageSizeArrE[ sL ];
	float actL = 0.0f;
	for( int32 iL = 0; iL < endL; iL++ ) actL += atomsE[ size_t( iL ) ].activity( patchA, kL );
	return actL;
}

int32 vcf_RectFeature::cascade( const vcf_Patch& patchA, int32 kA, vcf_Opinion& opinionA ) const
{
	float actL = opinionA.activityE;
	float confL = opinionA.confidenceE;
	int32 atomL = 0;
	int32 passedL = 0;
	for( int32 sL = 0; sL < activeStagesE; sL++ )
	{
		for( int32 kL = 0; kL < stageSizeArrE[ sL ]; kL++ ) actL += atomsE[ size_t( atomL++ ) ].activity( patchA, kA );
		if( actL < rejThrArrE[ sL ] ) break;
		confL += actL - rejThrArrE[ sL ];
		passedL++;
	}
	opinionA.activityE = actL;
	opinionA.confidenceE = confL;
	opinionA.stagesE += uint32( activeStagesE );
	opinionA.stageE += uint32( passedL );
	opinionA.statusE = passedL == activeStagesE ? 0 : -1;
	return opinionA.statusE;
}

int32 vcf_RectFeature::evaluate( const vcf_Patch& patchA, vcf_Opinion& opinionA ) const
{
	const float varL = variance( patchA );
	// a flat window (variance 0) has no contrast to normalise by
	if( varL < minVarianceE || !( varL > 0.0f ) )
	{
		opinionA.statusE = -1;
		return -1;
	}
	return cascade( patchA, int32( std::lround( 16384.0f / std::sqrt( varL ) ) ), opinionA );
}

int32 vcf_RectFeature::evaluate( const vcf_Patch& patchA, float invSdA, vcf_Opinion& opinionA ) const
{
	return cascade( patchA, int32( std::lround( double( invSdA ) * 16384.0 ) ), opinionA );
}

void vcf_RectFeature::roll( float angleA )
{
	const char* sigL = "void vcf_RectFeature::roll( float angleA )";
	const int32 aL = int32( angleA );
	if( float( aL ) != angleA || aL % 90 != 0 || aL < -270 || aL > 270 )
		throw ert_Error( "%s:\nangleA must be multiple of 90 within range -270, ..., 270", sigL );
	int32 quartersL = ( ( aL / 90 ) % 4 + 4 ) % 4; // right turns: 90 -> 1, -90 -> 3, 180 -> 2
	if( quartersL == 3 )
	{
		for( vcf_RectData& dL : atomsE ) dL.rotateLeft( patchWidthE );
		std::swap( patchWidthE, patchHeightE );
		specsE.rotate( -90.0f );
		return;
	}
	for( int32 qL = 0; qL < quartersL; qL++ )
	{
		for( vcf_RectData& dL : atomsE ) dL.rotateRight( patchHeightE );
		std::swap( patchWidthE, patchHeightE );
		specsE.rotate( 90.0f );
	}
}

void vcf_RectFeature::mirror( float angleA )
{
	if( angleA == 0.0f )
	{
		for( vcf_RectData& dL : atomsE ) dL.mirrorX( patchWidthE );
		specsE.mirror( 0 );
		return;
	}
	if( angleA == 90.0f )
	{
		for( vcf_RectData& dL : atomsE ) dL.mirrorY( patchHeightE );
		specsE.mirror( 1 );
		return;
	}
	throw ert_Error( "%s:\nonly angle values 0, 90 are allowed", "void vcf_RectFeature::mirror( float angleA )" );
}
