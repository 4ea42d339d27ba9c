/*
 * Turns a face image and its node graph into a pre-cue, a small normalized image stored with its
 * graph, and reads such pre-cues back. Both creators fit a reference graph to the given graph,
 * derive scale and in-plane roll from the fit, resample or crop the image, and move the graph by
 * the same map so that nodes and pixels stay aligned. The Jpv pair stores block-coded planes and a
 * packed graph, while the Scl pair keeps plain luminance pixels and the graph itself. Sizes and
 * the hash are measured last, because they depend on the other fields. Reading and writing list
 * the fields in the same order, which in binary streams is all that identifies them.
 */
#include "vpt_PreCues.h"

#include <cmath>
#include <limits>

#include "egp_Alignment.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vpi_Coders.h"
#include "vpi_PreImages.h"
#include "vpt_Init.h"

namespace
{
	const int32 vpt_PRE_CUE_VERSION = 100;
	// Version 101 stores refDistanceE with its two node ids; read still accepts the bare float of
	// version 100.
	const int32 vpt_CREATOR_VERSION = 101;
	// normalized images larger than this side come from damaged settings
	const float vpt_MAX_SIDE = 4096.0f;

	const char* const vpt_ENCODE_SIG = "void vpt_graphEncode( const egp_SpatialGraph& graphA, ebs_ByteArr& outA )";
	const char* const vpt_DECODE_SIG = "ebs_ByteArr vpt_graphDecode( const egp_SpatialGraph& graphA )";
	const char* const vpt_READ_SIG = "esm_InStream& vpt_JpvPreCue::read( esm_InStream& inA )";
	const char* const vpt_UV_SIG = "void vpt_JpvPreCue::getUVByteImage( eim_UVByteImage& imageA ) const";
	const char* const vpt_CREATE_SIG = "void vpt_JpvPreCueCreator::createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA, evc_PreCue& preCueA ) const";
	const char* const vpt_CREATOR_READ_SIG = "esm_InStream& vpt_JpvPreCueCreator::read( esm_InStream& inA )";

	// Labels and line ends go to text streams only, so binary bodies hold bare values and
	// vpt_expect skips its check there.
	void vpt_label( esm_OutStream& outA, const char* labelA )
	{
		if( outA.isText() ) outA.write( labelA );
	}

	void vpt_endLine( esm_OutStream& outA )
	{
		if( outA.isText() ) outA.write( "\n" );
	}

	void vpt_expect( esm_InStream& inA, const char* labelA )
	{
		if( inA.isText() ) inA.expect( labelA );
	}

	/** a float to a stored integer: rounded or truncated, held inside the int32 range */
	int32 vpt_fixed( double valueA, bool roundA )
	{
		const double vL = roundA ? std::nearbyint( valueA ) : std::trunc( valueA );
		// NaN is the one value unequal to itself; it is stored as 0. This test and the two range
		// tests must come before the cast, since converting a NaN or an out-of-range double to
		// int32 is undefined.
		if( !( vL == vL ) ) return 0;
		if( vL >= 2147483647.0 ) return std::numeric_limits< int32 >::max();
		if( vL <= -2147483648.0 ) return std::numeric_limits< int32 >::min();
		return int32( vL );
	}

	// Rounds to the nearest integer, in the default rounding mode with halves to even: 62.5 gives
	// 62 and 63.5 gives 64.
	int32 vpt_side( float sideA ) { return int32( std::nearbyint( sideA ) ); }
}

// ---------------------------------------------------------------- graph stream

void vpt_graphEncode( const egp_SpatialGraph& graphA, ebs_ByteArr& outA )
{
	if( graphA.edgeCount() > 0 ) throw ert_Error( "%s:\ngraph has edges; encoding of edges not implementd", vpt_ENCODE_SIG );
	const int32 nL = graphA.nodeCount();
	// The words after the count are stored with a stride of sL, which groups bytes of equal rank
	// and brings similar values next to each other. With 2 nodes sL is 19 and the buffer has 80
	// bytes: word k takes bytes 4 + k, 23 + k, 42 + k and 61 + k, and the last word, k = 18, ends
	// at byte 79.
	const int32 sL = 5 * nL + 9;
	ebs_ByteArr bufL;
	bufL.size( ( 5 * nL + 10 ) * 4 );
	uint8* pL = bufL.data();
	vpi_storeWord( nL, pL, 1 );
	const ets_Float3DMat& mL = graphA.principalMatE;
	const float matL[ 9 ] = { mL.a11, mL.a12, mL.a13, mL.a21, mL.a22, mL.a23, mL.a31, mL.a32, mL.a33 };
	int32 kL = 0;
	const auto putL = [ & ]( int32 valueA ) { vpi_storeWord( valueA, pL + 4 + kL++, sL ); };
	// Matrix entries are kept in steps of 1/65536 and rounded, so 1.0 becomes 65536.
	for( float eL : matL ) putL( vpt_fixed( double( eL * 65536.0f ), true ) );
	// Positions are kept in steps of 1/256 and cut towards zero: 1.999 gives 511 and comes back as
	// 1.99609375. Values beyond about 8388608 in size are held at the int32 limits by vpt_fixed.
	for( int32 iL = 0; iL < nL; iL++ ) putL( vpt_fixed( double( graphA.node( iL ).posE.x * 256.0f ), false ) );
	for( int32 iL = 0; iL < nL; iL++ ) putL( vpt_fixed( double( graphA.node( iL ).posE.y * 256.0f ), false ) );
	for( int32 iL = 0; iL < nL; iL++ ) putL( vpt_fixed( double( graphA.node( iL ).posE.z * 256.0f ), false ) );
	for( int32 iL = 0; iL < nL; iL++ ) putL( graphA.node( iL ).idE );
	// The top group bit is left out here and set for each node by vpt_graphDecode, so bits
	// 0x00000001 come back as 0x80000001.
	for( int32 iL = 0; iL < nL; iL++ ) putL( int32( graphA.node( iL ).groupBFE.bits() & 0x7FFFFFFFu ) );
	vpi_rlEncode( bufL, outA );
}

// Reverses vpt_graphEncode. The unpacked length must match the stored node count exactly, which
// keeps the later word offsets inside the buffer; an empty graph still needs its 40 bytes.
egp_SpatialGraph vpt_graphDecode( const ebs_ByteArr& inA )
{
	ebs_ByteArr bufL;
	vpi_rlDecode( inA, bufL );
	// The count itself takes four bytes, so the length is tested before it is loaded.
	if( bufL.size() < 4 ) throw ert_Error( "%s:\nsize mismatch", vpt_DECODE_SIG );
	const uint8* pL = bufL.data();
	const int32 nL = vpi_loadWord( pL, 1 );
	// compared in 64 bits: a huge count must not wrap onto the buffer's length
	if( nL < 0 || ( int64( 5 ) * nL + 10 ) * 4 != int64( bufL.size() ) ) throw ert_Error( "%s:\nsize mismatch", vpt_DECODE_SIG );
	// Computed after the size check, which bounds nL by the buffer length and so keeps this
	// product within int32.
	const int32 sL = 5 * nL + 9;
	const auto getL = [ & ]( int32 kA ) { return vpi_loadWord( pL + 4 + kA, sL ); };
	egp_SpatialGraph graphL;
	ets_Float3DMat& mL = graphL.principalMatE;
	float* const matL[ 9 ] = { &mL.a11, &mL.a12, &mL.a13, &mL.a21, &mL.a22, &mL.a23, &mL.a31, &mL.a32, &mL.a33 };
	for( int32 eL = 0; eL < 9; eL++ ) *matL[ eL ] = float( getL( eL ) ) * ( 1.0f / 65536.0f );
	graphL.setNodeCount( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		egp_SpatialNode& nodeL = graphL.node( iL );
		// The offsets follow the encoder's blocks: nine matrix words, then n words each for x, y,
		// z, id and group bits. With 2 nodes, node 1 has its x in word 10, y in 12, z in 14, id in
		// 16 and group bits in 18.
		nodeL.posE = ets_Float3DVec( float( getL( 9 + iL ) ) / 256.0f, float( getL( 9 + nL + iL ) ) / 256.0f, float( getL( 9 + 2 * nL + iL ) ) / 256.0f );
		nodeL.idE = getL( 9 + 3 * nL + iL );
		nodeL.groupBFE = uint32( getL( 9 + 4 * nL + iL ) ) | 0x80000000u;
	}
	return graphL;
}

// ---------------------------------------------------------------- vpt_JpvPreCue

const ebs_ClassId& vpt_JpvPreCue::classId() const { return vpt_classId( vpt_JpvPreCue_ID ); }

// The class check has to precede the cast; an object of a derived class passes it, and only the
// fields of vpt_JpvPreCue are taken over.
ebs_Object& vpt_JpvPreCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpt_JpvPreCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vpt_JpvPreCue& >( objectA ) );
}

vpt_JpvPreCue& vpt_JpvPreCue::operator=( const vpt_JpvPreCue& cueA )
{
	if( &cueA == this ) return *this;
	idE = cueA.idE;
	widthE = cueA.widthE;
	heightE = cueA.heightE;
	binarySizeE = cueA.binarySizeE;
	yDataE = cueA.yDataE;
	uvDataE = cueA.uvDataE;
	graphDataE = cueA.graphDataE;
	uvScaleE = cueA.uvScaleE;
	yParamE = cueA.yParamE;
	uvParamE = cueA.uvParamE;
	return *this;
}

// The field order is part of the stored format and must match readFields, since a binary stream
// carries no labels that would reveal a shift. A change of order or a new field needs a new
// version number and a branch in the reader.
void vpt_JpvPreCue::writeFields( esm_OutStream& outA ) const
{
	vpt_label( outA, "id =          " );
	outA.write( idE );
	vpt_endLine( outA );
	vpt_label( outA, "width =       " );
	outA.write( widthE );
	vpt_endLine( outA );
	vpt_label( outA, "height =      " );
	outA.write( heightE );
	vpt_endLine( outA );
	vpt_label( outA, "binary size = " );
	outA.write( binarySizeE );
	vpt_endLine( outA );
	vpt_label( outA, "y data =      " );
	yDataE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "uv data =     " );
	uvDataE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "graph data =  " );
	graphDataE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "uv scale =    " );
	outA.write( uvScaleE );
	vpt_endLine( outA );
	vpt_label( outA, "y param =     " );
	yParamE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "uv param =    " );
	uvParamE.write( outA );
	vpt_endLine( outA );
}

// Values go straight into the members, so after an exception the object holds the fields read so
// far next to older ones. The size is checked as soon as both sides are known, before the data
// arrays are read; zero is accepted.
void vpt_JpvPreCue::readFields( esm_InStream& inA )
{
	vpt_expect( inA, "id =" );
	inA.read( idE );
	vpt_expect( inA, "width =" );
	inA.read( widthE );
	vpt_expect( inA, "height =" );
	inA.read( heightE );
	if( widthE < 0 || heightE < 0 ) throw ert_Error( "%s:\ninvalid size %i x %i", vpt_READ_SIG, widthE, heightE );
	vpt_expect( inA, "binary size =" );
	inA.read( binarySizeE );
	vpt_expect( inA, "y data =" );
	yDataE.read( inA );
	vpt_expect( inA, "uv data =" );
	uvDataE.read( inA );
	vpt_expect( inA, "graph data =" );
	graphDataE.read( inA );
	vpt_expect( inA, "uv scale =" );
	inA.read( uvScaleE );
	vpt_expect( inA, "y param =" );
	yParamE.read( inA );
	vpt_expect( inA, "uv param =" );
	uvParamE.read( inA );
}

esm_OutStream& vpt_JpvPreCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vpt_PRE_CUE_VERSION, true );
	// Text output stays readable and has no frame, while binary output gets the length and
	// checksum that read expects behind the version.
	if( outA.isText() ) writeFields( outA );
	else vpi_writeFramed( outA, [ this ]( esm_OutStream& bodyA ) { writeFields( bodyA ); } );
	return outA;
}

esm_InStream& vpt_JpvPreCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vpt_PRE_CUE_VERSION, true );
	if( inA.isText() ) readFields( inA );
	else vpi_readFramed( inA, vpt_READ_SIG, [ this ]( esm_InStream& bodyA ) { readFields( bodyA ); } );
	return inA;
}

// Serialises a copy in binary form and keeps its length. The copy's size field is set to 0 so that
// the result does not depend on an earlier measurement. Call it after all other fields are final,
// since later changes are not reflected in binarySizeE.
void vpt_JpvPreCue::measureBinarySize()
{
	vpt_JpvPreCue copyL( *this );
	copyL.binarySizeE = 0;
	ert_TmplArr< uint8 > bytesL;
	copyL.toByteArr( bytesL, esm_IO_BINARY );
	binarySizeE = bytesL.size();
}

void vpt_JpvPreCue::getByteImage( eim_ByteImage& imageA ) const
{
	vpi_JpvCoder coderL;
	// yParamE holds the contrast-scaled steps that vpi_codeImages returned for this image, not the
	// creator's settings, so decoding uses the same steps as coding.
	coderL.decode( yParamE, yDataE, imageA );
}

void vpt_JpvPreCue::getUVByteImage( eim_UVByteImage& imageA ) const
{
	// widthE and heightE are the full luminance size; the stored chrominance may be smaller by
	// uvScaleE and is brought back to that size.
	vpi_decodeStoredUV( uvParamE, yDataE, uvDataE, uvScaleE, widthE, heightE, imageA, vpt_UV_SIG );
}

void vpt_JpvPreCue::getGraph( egp_SpatialGraph& graphA ) const { graphA = vpt_graphDecode( graphDataE ); }

// ---------------------------------------------------------------- vpt_JpvPreCueCreator

vpt_JpvPreCueCreator::vpt_JpvPreCueCreator() : refCenterE( 0.0f, -24.0f, 12.0f )
{
	// By default nodes 0 and 1 are to lie 60 pixels apart in the normalized image.
	refDistanceE.set( 0, 1, 60.0f );
}

const ebs_ClassId& vpt_JpvPreCueCreator::classId() const { return vpt_classId( vpt_JpvPreCueCreator_ID ); }

const ebs_ClassId& vpt_JpvPreCueCreator::preCueClassId() const { return vpt_classId( vpt_JpvPreCue_ID ); }

ebs_Object& vpt_JpvPreCueCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpt_JpvPreCueCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vpt_JpvPreCueCreator& >( objectA ) );
}

// Copies the settings only. workImageE and workUVE are scratch buffers that createPreCue
// overwrites when it uses them, so their content need not travel with the creator.
vpt_JpvPreCueCreator& vpt_JpvPreCueCreator::operator=( const vpt_JpvPreCueCreator& creatorA )
{
	if( &creatorA == this ) return *this;
	refGraphE = creatorA.refGraphE;
	uprightE = creatorA.uprightE;
	allowColorE = creatorA.allowColorE;
	refDistanceE = creatorA.refDistanceE;
	refCenterE = creatorA.refCenterE;
	refWidthE = creatorA.refWidthE;
	refHeightE = creatorA.refHeightE;
	uvScaleE = creatorA.uvScaleE;
	yParamE = creatorA.yParamE;
	uvParamE = creatorA.uvParamE;
	yRefContrastE = creatorA.yRefContrastE;
	return *this;
}

esm_OutStream& vpt_JpvPreCueCreator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vpt_CREATOR_VERSION, true );
	vpt_label( outA, "ref graph =    " );
	refGraphE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "upright =      " );
	outA.write( uprightE );
	vpt_endLine( outA );
	vpt_label( outA, "allow color =  " );
	outA.write( allowColorE );
	vpt_endLine( outA );
	vpt_label( outA, "ref distance = " );
	refDistanceE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "ref center =   " );
	refCenterE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "ref width =    " );
	outA.write( refWidthE );
	vpt_endLine( outA );
	vpt_label( outA, "ref height =   " );
	outA.write( refHeightE );
	vpt_endLine( outA );
	vpt_label( outA, "uv scale = " );
	outA.write( uvScaleE );
	vpt_endLine( outA );
	vpt_label( outA, "y param =  " );
	yParamE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "uv param = " );
	uvParamE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "y ref contrast = " );
	outA.write( yRefContrastE );
	vpt_endLine( outA );
	return outA;
}

// An empty reference graph is accepted here, so a creator without one can be stored and restored;
// normalizedRefGraph refuses it when a pre-cue is to be made. A graph object of another class is
// refused at once.
esm_InStream& vpt_JpvPreCueCreator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vpt_CREATOR_VERSION, true );
	vpt_expect( inA, "ref graph =" );
	refGraphE.read( inA );
	if( !refGraphE.isEmpty() && !refGraphE->isKindOf( egp_SpatialGraph().classId() ) )
		throw ert_Error( "%s:\nref graph '%s' is no egp_SpatialGraph", vpt_CREATOR_READ_SIG, refGraphE->classId().nameE );
	vpt_expect( inA, "upright =" );
	inA.read( uprightE );
	vpt_expect( inA, "allow color =" );
	inA.read( allowColorE );
	vpt_expect( inA, "ref distance =" );
	if( versionL < 101 )
	{
		// the first form held the distance of nodes 0 and 1 alone
		float distanceL = 0.0f;
		inA.read( distanceL );
		// Ids 0 and 1 are implied by the old form; the next write stores them explicitly under
		// version 101.
		refDistanceE.set( 0, 1, distanceL );
	}
	else
	{
		refDistanceE.read( inA );
	}
	vpt_expect( inA, "ref center =" );
	refCenterE.read( inA );
	vpt_expect( inA, "ref width =" );
	inA.read( refWidthE );
	vpt_expect( inA, "ref height =" );
	inA.read( refHeightE );
	vpt_expect( inA, "uv scale =" );
	inA.read( uvScaleE );
	vpt_expect( inA, "y param =" );
	yParamE.read( inA );
	vpt_expect( inA, "uv param =" );
	uvParamE.read( inA );
	vpt_expect( inA, "y ref contrast =" );
	inA.read( yRefContrastE );
	return inA;
}

// Returns a copy of the reference graph scaled to the wanted node distance and moved so that its
// centre lies at -refCenterE. The origin is then the point that normalizingMap places in the
// middle of the image. With the default refCenterE the graph centre comes to ( 0, 24, -12 ).
egp_SpatialGraph vpt_JpvPreCueCreator::normalizedRefGraph() const
{
	if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_SpatialGraph().classId() ) )
		throw ert_Error( "%s:\nref graph is missing", vpt_CREATE_SIG );
	egp_SpatialGraph gL = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
	// a ref graph without both reference nodes measures -1: its scale would mirror the face
	const float measuredL = refDistanceE.distance( gL );
	// Written as negated comparisons so that NaN is refused along with zero and negative
	// distances.
	if( !( measuredL > 0.0f ) || !( refDistanceE.valueE > 0.0f ) )
		throw ert_Error( "%s:\nref graph has no reference distance (nodes %i and %i: %g, wanted %g)", vpt_CREATE_SIG, refDistanceE.id1E,
		                 refDistanceE.id2E, double( measuredL ), double( refDistanceE.valueE ) );
	// A measured distance of 40 with 60 wanted scales by 1.5. The centre is taken after scaling,
	// so refCenterE counts in normalized pixels.
	gL.scale( refDistanceE.valueE / measuredL, ets_Float3DVec(), 0xFFFFFFFFu );
	const ets_Float3DVec centerL = gL.center( 0xFFFFFFFFu );
	gL.translate( ets_Float3DVec( -refCenterE.x - centerL.x, -refCenterE.y - centerL.y, -refCenterE.z - centerL.z ) );
	return gL;
}

// Finds the map from image coordinates to normalized ones, and the normalized size. The fit bL
// runs the other way, from the reference graph to the face, and is therefore inverted. Upright
// mode also turns the in-plane roll back and keeps the reference size; otherwise the face keeps
// its roll and only scale and position change.
void vpt_JpvPreCueCreator::normalizingMap( const egp_SpatialGraph& graphA, ets_Float3DAlt& altA, float& widthA, float& heightA ) const
{
	if( !( refWidthE > 0.0f && refWidthE <= vpt_MAX_SIDE && refHeightE > 0.0f && refHeightE <= vpt_MAX_SIDE ) )
		throw ert_Error( "%s:\nref size %g x %g out of range (0 ... %g]", vpt_CREATE_SIG, double( refWidthE ), double( refHeightE ), double( vpt_MAX_SIDE ) );
	const ets_Float3DAlt bL = egp_rigidAlt( normalizedRefGraph(), graphA );
	if( uprightE )
	{
		widthA = refWidthE;
		heightA = refHeightE;
		ets_FloatVec angleL = vde_rigidVec( bL.mat, 1 );
		// Clearing the first two components removes the rotations out of the image plane, which a
		// planar warp cannot undo; the other components stay as fitted.
		angleL[ 0 ] = 0.0f;
		angleL[ 1 ] = 0.0f;
		ets_Float3DAlt uprightL( bL.vec, vde_rigidMat( angleL, 1 ) );
		uprightL.invert();
		altA = uprightL;
		// Moves the origin of the normalized reference to the image middle; it has to follow the
		// inversion, because the shift is in output pixels.
		altA.vec = ets_Float3DVec( altA.vec.x + widthA / 2.0f, altA.vec.y + heightA / 2.0f, altA.vec.z );
		return;
	}
	// The determinant of a rotation times a scale s is s cubed, so its cube root is the scale: 8
	// gives 2. A zero, negative or NaN result is refused before the division below.
	const float scL = float( std::cbrt( double( bL.mat.det() ) ) );
	if( !( scL > 0.0f ) ) throw ert_Error( "%s:\nface graph gives no scale", vpt_CREATE_SIG );
	const double rollL = double( vde_poseVec( bL.mat, 1 ).z ) * 3.14159265358979323846 / 180.0;
	const float sin2L = float( std::sin( rollL ) * std::sin( rollL ) );
	const float cos2L = float( std::cos( rollL ) * std::cos( rollL ) );
	// Blends the sides with the roll, so that a face lying on its side gets a frame lying on its
	// side. For a reference of 100 x 140, roll 0 gives 100 x 140, 90 degrees gives 140 x 100 and
	// 30 degrees gives 110 x 130. The weights add up to 1, so both sides stay between the
	// reference sides and below the checked limit.
	widthA = sin2L * refHeightE + cos2L * refWidthE;
	heightA = cos2L * refHeightE + sin2L * refWidthE;
	const float invL = 1.0f / scL;
	altA.mat = ets_Float3DMat( invL, 0, 0, 0, invL, 0, 0, 0, invL );
	// Sends the fitted origin to the middle: with invL 0.5, width 110 and bL.vec.x 200 the offset
	// is 55 - 100 = -45, and x = 200 maps to 100 - 45 = 55.
	altA.vec = ets_Float3DVec( widthA / 2.0f - invL * bL.vec.x, heightA / 2.0f - invL * bL.vec.y, -invL * bL.vec.z );
}

// Splits the image, warps luminance and chrominance with the planar part of one map, moves the
// graph with the full map, then codes everything into preCueA. The work buffers belong to the
// creator, so one creator object must not run this in two threads at once.
void vpt_JpvPreCueCreator::createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA, evc_PreCue& preCueA ) const
{
	if( !preCueA.isKindOf( preCueClassId() ) )
		throw ert_Error( "%s:\nincorrect preCueA (%s)", vpt_CREATE_SIG, preCueA.classId().nameE );
	vpt_JpvPreCue& pL = static_cast< vpt_JpvPreCue& >( preCueA );
	const eim_ByteImage* yL = nullptr;
	const eim_UVByteImage* cL = nullptr;
	if( !vpi_splitImage( imageA, allowColorE, vpt_CREATE_SIG, yL, cL ) )
		throw ert_Error( "%s:\nunsupported imageA (%s); must be eim_ByteImage or eim_SegmLCByteImage", vpt_CREATE_SIG, imageA.classId().nameE );
	ets_Float3DAlt aL;
	float wL = 0.0f, hL = 0.0f;
	normalizingMap( graphA, aL, wL, hL );
	// The scale matters only for colour input; the products are bounded as well, because a large
	// uvScaleE could push a valid size past the limit.
	if( cL != nullptr && !( uvScaleE > 0.0f && wL * uvScaleE <= vpt_MAX_SIDE && hL * uvScaleE <= vpt_MAX_SIDE ) )
		throw ert_Error( "%s:\nuv scale %g out of range", vpt_CREATE_SIG, double( uvScaleE ) );
	const ets_Float2DAlt planarL( aL );
	if( cL != nullptr )
	{
		// Matrix and offset are both scaled, so a point that lands at ( 64, 40 ) in the luminance
		// image lands at ( 32, 20 ) with uvScaleE 0.5, and the two planes stay aligned.
		ets_Float2DAlt uvAltL = planarL;
		uvAltL.mat.a11 *= uvScaleE;
		uvAltL.mat.a12 *= uvScaleE;
		uvAltL.mat.a21 *= uvScaleE;
		uvAltL.mat.a22 *= uvScaleE;
		uvAltL.vec = ets_Float2DVec( uvAltL.vec.x * uvScaleE, uvAltL.vec.y * uvScaleE );
		eim_filterWarp( workUVE, *cL, uvAltL, vpt_side( wL * uvScaleE ), vpt_side( hL * uvScaleE ), 3.0f, true );
		// From here on cL names the warped plane. Without colour it stays null, and vpi_codeImages
		// then empties the stored chrominance data.
		cL = &workUVE;
	}
	eim_warpByteImage( workImageE, *yL, planarL, vpt_side( wL ), vpt_side( hL ), 3.0f, true );
	egp_SpatialGraph normalizedL;
	// The same map as for the pixels, so node positions are in pixels of the normalized image.
	normalizedL.transform( aL, graphA, 0xFFFFFFFFu );

	vpi_codeImages( workImageE, cL, yParamE, uvParamE, yRefContrastE, pL.yDataE, pL.uvDataE, pL.yParamE );
	pL.idE = idA;
	vpt_graphEncode( normalizedL, pL.graphDataE );
	// Taken from the warped image, since wL and hL are fractions that vpt_side has rounded.
	pL.widthE = workImageE.width();
	pL.heightE = workImageE.height();
	pL.uvScaleE = uvScaleE;
	pL.uvParamE = uvParamE;
	pL.measureBinarySize();
}

// ---------------------------------------------------------------- vpt_SclPreCue

namespace
{
	const int32 vpt_SCL_CUE_VERSION = 101;
	const int32 vpt_SCL_CREATOR_VERSION = 100;
	const char* const vpt_SCL_READ_SIG = "esm_InStream& vpt_SclPreCue::read( esm_InStream& inA )";
	const char* const vpt_SCL_CREATE_SIG = "void vpt_SclPreCueCreator::createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA, evc_PreCue& preCueA ) const";
	const char* const vpt_SCL_CREATOR_READ_SIG = "esm_InStream& vpt_SclPreCueCreator::read( esm_InStream& inA )";

	/** a float position truncated towards zero, held inside [ 0, limitA ] */
	int32 vpt_clipped( double valueA, int32 limitA )
	{
		// limitA itself is allowed because the result also serves as an exclusive end: with limit
		// 640, -3.7 gives 0, 57.9 gives 57 and 700 gives 640.
		return std::min( std::max( vpt_fixed( valueA, false ), 0 ), limitA );
	}

	/** the part of imageA inside [ x0, x1 ) x [ y0, y1 ) */
	void vpt_crop( const eim_ByteImage& imageA, int32 x0A, int32 y0A, int32 x1A, int32 y1A, eim_ByteImage& outA )
	{
		// A reversed range gives an empty image. The range must lie inside imageA, as nothing is
		// clipped here; createPreCue passes bounds that vpt_clipped has limited.
		const int32 wL = std::max( x1A - x0A, 0 ), hL = std::max( y1A - y0A, 0 );
		outA.size( wL, hL );
		for( int32 yL = 0; yL < hL; yL++ )
			for( int32 xL = 0; xL < wL; xL++ ) outA.pixel( xL, yL ) = imageA.pixel( x0A + xL, y0A + yL );
	}
}

const ebs_ClassId& vpt_SclPreCue::classId() const { return vpt_classId( vpt_SclPreCue_ID ); }

ebs_Object& vpt_SclPreCue::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpt_SclPreCue::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vpt_SclPreCue& >( objectA ) );
}

vpt_SclPreCue& vpt_SclPreCue::operator=( const vpt_SclPreCue& cueA )
{
	if( &cueA == this ) return *this;
	idE = cueA.idE;
	imageE = cueA.imageE;
	graphE = cueA.graphE;
	binarySizeE = cueA.binarySizeE;
	hashE = cueA.hashE;
	return *this;
}

// Same order as readFields, for both the framed and the unframed form.
void vpt_SclPreCue::writeFields( esm_OutStream& outA ) const
{
	vpt_label( outA, "id =    " );
	outA.write( idE );
	vpt_endLine( outA );
	vpt_label( outA, "image = " );
	imageE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "graph = " );
	graphE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "binary size = " );
	outA.write( binarySizeE );
	vpt_endLine( outA );
	vpt_label( outA, "hash =        " );
	outA.write( hashE );
	vpt_endLine( outA );
}

void vpt_SclPreCue::readFields( esm_InStream& inA )
{
	vpt_expect( inA, "id =" );
	inA.read( idE );
	vpt_expect( inA, "image =" );
	imageE.read( inA );
	vpt_expect( inA, "graph =" );
	graphE.read( inA );
	vpt_expect( inA, "binary size =" );
	inA.read( binarySizeE );
	vpt_expect( inA, "hash =" );
	inA.read( hashE );
}

esm_OutStream& vpt_SclPreCue::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vpt_SCL_CUE_VERSION, true );
	if( outA.isText() ) writeFields( outA );
	else vpi_writeFramed( outA, [ this ]( esm_OutStream& bodyA ) { writeFields( bodyA ); } );
	return outA;
}

esm_InStream& vpt_SclPreCue::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	const int32 versionL = ebs_version( inA, classId(), vpt_SCL_CUE_VERSION, true );
	// the first form held the fields without length and checksum
	if( inA.isText() || versionL < 101 ) readFields( inA );
	else vpi_readFramed( inA, vpt_SCL_READ_SIG, [ this ]( esm_InStream& bodyA ) { readFields( bodyA ); } );
	return inA;
}

// Stores the length of the binary form and a hash over it. Both fields are zeroed in the copy, so
// the hash does not depend on itself or on older values; a comparison has to zero them in the same
// way. Run it after id, image and graph are set.
void vpt_SclPreCue::measure()
{
	vpt_SclPreCue copyL( *this );
	copyL.binarySizeE = 0;
	copyL.hashE = 0;
	ert_TmplArr< uint8 > bytesL;
	copyL.toByteArr( bytesL, esm_IO_BINARY );
	binarySizeE = bytesL.size();
	uint32 hashL = 0;
	// Each byte is shifted by its index modulo 4 and added, wrapping at 32 bits: bytes 1, 2, 3, 4
	// give 1 + 4 + 12 + 32 = 49.
	for( int32 iL = 0; iL < bytesL.size(); iL++ ) hashL += uint32( bytesL[ iL ] ) << ( iL % 4 );
	hashE = hashL;
}

// ---------------------------------------------------------------- vpt_SclPreCueCreator

const ebs_ClassId& vpt_SclPreCueCreator::classId() const { return vpt_classId( vpt_SclPreCueCreator_ID ); }

const ebs_ClassId& vpt_SclPreCueCreator::preCueClassId() const { return vpt_classId( vpt_SclPreCue_ID ); }

ebs_Object& vpt_SclPreCueCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vpt_SclPreCueCreator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vpt_SclPreCueCreator& >( objectA ) );
}

vpt_SclPreCueCreator& vpt_SclPreCueCreator::operator=( const vpt_SclPreCueCreator& creatorA )
{
	if( &creatorA == this ) return *this;
	refGraphE = creatorA.refGraphE;
	refDistanceE = creatorA.refDistanceE;
	refCenterE = creatorA.refCenterE;
	refWidthE = creatorA.refWidthE;
	refHeightE = creatorA.refHeightE;
	sclThrE = creatorA.sclThrE;
	return *this;
}

esm_OutStream& vpt_SclPreCueCreator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vpt_SCL_CREATOR_VERSION, true );
	vpt_label( outA, "ref graph =    " );
	refGraphE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "ref distance = " );
	outA.write( refDistanceE );
	vpt_endLine( outA );
	vpt_label( outA, "ref center =   " );
	refCenterE.write( outA );
	vpt_endLine( outA );
	vpt_label( outA, "ref width =    " );
	outA.write( refWidthE );
	vpt_endLine( outA );
	vpt_label( outA, "ref height =   " );
	outA.write( refHeightE );
	vpt_endLine( outA );
	vpt_label( outA, "scl thr =      " );
	outA.write( sclThrE );
	vpt_endLine( outA );
	return outA;
}

esm_InStream& vpt_SclPreCueCreator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vpt_SCL_CREATOR_VERSION, true );
	vpt_expect( inA, "ref graph =" );
	refGraphE.read( inA );
	if( !refGraphE.isEmpty() && !refGraphE->isKindOf( egp_SpatialGraph().classId() ) )
		throw ert_Error( "%s:\nref graph '%s' is no egp_SpatialGraph", vpt_SCL_CREATOR_READ_SIG, refGraphE->classId().nameE );
	vpt_expect( inA, "ref distance =" );
	inA.read( refDistanceE );
	vpt_expect( inA, "ref center =" );
	refCenterE.read( inA );
	vpt_expect( inA, "ref width =" );
	inA.read( refWidthE );
	vpt_expect( inA, "ref height =" );
	inA.read( refHeightE );
	vpt_expect( inA, "scl thr =" );
	inA.read( sclThrE );
	return inA;
}

// Chooses one of three ways to make the image, by comparing the face scale with sclThrE. Below the
// threshold the face region is cut out unchanged; from the threshold on it is warped to the
// normalized size if sclThrE is under 2, and otherwise reduced by averaging whole pixel blocks.
// Colour input contributes its luminance only.
void vpt_SclPreCueCreator::createPreCue( const eim_Image& imageA, const egp_SpatialGraph& graphA, int32 idA, evc_PreCue& preCueA ) const
{
	if( !preCueA.isKindOf( preCueClassId() ) )
		throw ert_Error( "%s:\ninvalid preCueA (%s); must be vpt_SclPreCue", vpt_SCL_CREATE_SIG, preCueA.classId().nameE );
	vpt_SclPreCue& pL = static_cast< vpt_SclPreCue& >( preCueA );
	const eim_ByteImage* yL = nullptr;
	const eim_UVByteImage* cL = nullptr;
	if( !vpi_splitImage( imageA, false, vpt_SCL_CREATE_SIG, yL, cL ) )
		throw ert_Error( "%s:\nunsupported imageA (%s); must be eim_ByteImage or eim_SegmLCByteImage", vpt_SCL_CREATE_SIG, imageA.classId().nameE );

	// the default settings (all 0) would divide by 0, and a ref graph without nodes 0 and 1
	// measures -1: both are refused, as are normalized sizes from damaged settings
	if( refGraphE.isEmpty() || !refGraphE->isKindOf( egp_SpatialGraph().classId() ) )
		throw ert_Error( "%s:\nref graph is missing", vpt_SCL_CREATE_SIG );
	const egp_SpatialGraph& refL = static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
	vde_RefDistance pairL;
	pairL.set( 0, 1, refDistanceE );
	const float measuredL = pairL.distance( refL );
	if( !( measuredL > 0.0f ) || !( refDistanceE > 0.0f ) )
		throw ert_Error( "%s:\nref graph has no reference distance (nodes 0 and 1: %g, wanted %g)", vpt_SCL_CREATE_SIG, double( measuredL ), double( refDistanceE ) );
	if( !( refWidthE > 0.0f && refWidthE <= vpt_MAX_SIDE && refHeightE > 0.0f && refHeightE <= vpt_MAX_SIDE ) )
		throw ert_Error( "%s:\nref size %g x %g out of range (0 ... %g]", vpt_SCL_CREATE_SIG, double( refWidthE ), double( refHeightE ), double( vpt_MAX_SIDE ) );

	// Units of the reference graph per normalized pixel: 120 measured and 60 wanted give 2. The
	// graph is left unscaled here, so refCenterE is multiplied by this factor instead.
	const float sL = measuredL / refDistanceE;
	const ets_Float3DVec refCenterL = refL.center( 0xFFFFFFFFu );
	const ets_Float3DVec centerL( refCenterL.x + sL * refCenterE.x, refCenterL.y + sL * refCenterE.y, refCenterL.z + sL * refCenterE.z );
	const ets_Float3DAlt bL = egp_rigidAlt( refL, graphA );
	const ets_Float3DVec faceL = bL * centerL;
	// Image pixels per normalized pixel: a fitted scale of 1.5 and sL of 2 give 3.
	const double scaleD = std::cbrt( double( bL.mat.det() ) ) * double( sL );
	const float scaleL = float( scaleD );
	if( !( scaleL > 0.0f ) ) throw ert_Error( "%s:\nface graph gives no scale", vpt_SCL_CREATE_SIG );
	const double rollL = double( vde_poseVec( bL.mat, 1 ).z ) * 3.14159265358979323846 / 180.0;
	const float sin2L = float( std::sin( rollL ) * std::sin( rollL ) );
	const float cos2L = float( std::cos( rollL ) * std::cos( rollL ) );
	const float wL = sin2L * refHeightE + cos2L * refWidthE;
	const float hL = cos2L * refHeightE + sin2L * refWidthE;

	const int32 imgWL = yL->width(), imgHL = yL->height();
	// The face rectangle in image pixels, cut to the image. The added 1 makes the truncated end
	// exclusive: centre 200 and half width 150 give 50 to 351. A face wholly outside the image
	// gives an empty range.
	const auto rectL = [ & ]( int32& x0A, int32& y0A, int32& x1A, int32& y1A )
	{
		const double halfWL = double( wL * scaleL / 2.0f ), halfHL = double( hL * scaleL / 2.0f );
		x0A = vpt_clipped( double( faceL.x ) - halfWL, imgWL );
		y0A = vpt_clipped( double( faceL.y ) - halfHL, imgHL );
		x1A = vpt_clipped( double( faceL.x ) + halfWL + 1.0, imgWL );
		y1A = vpt_clipped( double( faceL.y ) + halfHL + 1.0, imgHL );
	};
	if( scaleL < sclThrE )
	{
		int32 x0L, y0L, x1L, y1L;
		rectL( x0L, y0L, x1L, y1L );
		vpt_crop( *yL, x0L, y0L, x1L, y1L, pL.imageE );
		pL.graphE = graphA;
		// Nodes follow the new image origin: with x0L = 50, a node at x = 210 moves to 160.
		pL.graphE.translateXY( ets_Float2DVec( float( -x0L ), float( -y0L ) ), 0xFFFFFFFFu );
	}
	else if( sclThrE < 2.0f )
	{
		const float invL = 1.0f / scaleL;
		ets_Float3DAlt aL;
		aL.mat = ets_Float3DMat( invL, 0, 0, 0, invL, 0, 0, 0, invL );
		aL.vec = ets_Float3DVec( wL / 2.0f - invL * faceL.x, hL / 2.0f - invL * faceL.y, -invL * faceL.z );
		eim_warpByteImage( pL.imageE, *yL, ets_Float2DAlt( aL ), vpt_side( wL ), vpt_side( hL ), 3.0f, true );
		pL.graphE.transform( aL, graphA, 0xFFFFFFFFu );
	}
	else
	{
		// scaleL is at least 2 here, so kL is not 0. Cutting to an integer leaves the face
		// somewhat larger than normalized: a scale of 3.7 averages 3 x 3 blocks and leaves a
		// factor of about 1.23.
		const int32 kL = int32( scaleD );
		int32 x0L, y0L, x1L, y1L;
		rectL( x0L, y0L, x1L, y1L );
		// Trims the end so that only whole blocks remain: 50 to 351 with kL 3 has one column too
		// many, ends at 350 and gives 100 output columns.
		x1L -= ( x1L - x0L ) % kL;
		y1L -= ( y1L - y0L ) % kL;
		const int32 outWL = ( x1L - x0L ) / kL, outHL = ( y1L - y0L ) / kL;
		pL.imageE.size( outWL, outHL );
		pL.imageE.fill( 0 );
		const float normL = 1.0f / float( kL * kL );
		int32 writtenL = 0;
		for( int32 oyL = 0; oyL < outHL; oyL++ )
		{
			for( int32 oxL = 0; oxL < outWL; oxL++ )
			{
				int64 sumL = 0;
				for( int32 dyL = 0; dyL < kL; dyL++ )
				{
					// Addresses rows as imgWL consecutive bytes. The trimmed bounds keep each
					// block inside the image, and the 64-bit product keeps the offset from
					// overflowing.
					const uint8* rowL = yL->data() + int64( y0L + oyL * kL + dyL ) * imgWL + x0L + oxL * kL;
					for( int32 dxL = 0; dxL < kL; dxL++ ) sumL += rowL[ dxL ];
				}
				// Rounded block mean: a sum of 1000 over 9 pixels gives 111.
				const float meanL = std::nearbyint( float( sumL ) * normL );
				pL.imageE.pixel( oxL, oyL ) = uint8( std::min( std::max( meanL, 0.0f ), 255.0f ) );
				writtenL++;
			}
		}
		if( writtenL != pL.imageE.size() ) throw ert_Error( "%s:\ninternal size mismatch", vpt_SCL_CREATE_SIG );
		pL.graphE = graphA;
		// The shift is in source pixels and must come before the scaling: x = 210 becomes 160 and
		// then about 53.3 with kL 3.
		pL.graphE.translateXY( ets_Float2DVec( float( -x0L ), float( -y0L ) ), 0xFFFFFFFFu );
		pL.graphE.scale( 1.0f / float( kL ), ets_Float3DVec(), 0xFFFFFFFFu );
	}
	pL.idE = idA;
	pL.measure();
}
