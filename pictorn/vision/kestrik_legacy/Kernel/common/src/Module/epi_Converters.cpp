/*
 * Implements pipeline modules that rewrite items of one data carrier: they copy or drop items,
 * change the status word, turn, mask, equalise or crop the image, apply a transform, or lay out a
 * graph anew. A module's inProcess() fetches its inputs by configured id, takes copies where an
 * output may be the same item, makes the outputs present with set() and fills them. Image, image
 * information and graph describe one scene, so modules that move pixels carry boxes, polygons and
 * nodes along. The configuration must be in place before processing; write() and read() of a class
 * have to agree on field order and version steps.
 */
#include "epi_Converters.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "eim_ByteImage.h"
#include "ege_Cluster2D.h"
#include "ege_Init.h"
#include "eim_ImageInfo.h"
#include "eim_Init.h"
#include "egp_Init.h"
#include "egp_Alignment.h"
#include "egp_SpatialGraph.h"
#include "epi_CommonDCR.h"
#include "epi_Init.h"
#include "epi_ModuleForms.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ert_Functions.h"
#include "ets_Init.h"

namespace
{
	/** a coordinate as an int32, saturated at the type's limits (NaN gives 0): boxes read from a stream may hold any value */
	int32 epi_toInt32( double vA )
	{
		// NaN is the one value unequal to itself. It has to be caught first: both range tests
		// below are false for it, and converting NaN to an integer is undefined.
		if( !( vA == vA ) ) return 0;
		if( vA <= -2147483648.0 ) return INT32_MIN;
		if( vA >= 2147483647.0 ) return INT32_MAX;
		// The cast drops the fraction towards zero, so 3.7 gives 3 and -3.7 gives -3. The two
		// tests above guarantee that the value fits.
		return int32( vA );
	}

	// The corners follow the outline, so the polygon does not cross itself: (0, 0, 4, 2) gives (0,
	// 0), (4, 0), (4, 2), (0, 2).
	ets_IntPolygon epi_corners( const ets_IntRect& rA )
	{
		ets_IntPolygon pL;
		pL.append( ets_Int2DVec( rA.vecMin.x, rA.vecMin.y ) );
		pL.append( ets_Int2DVec( rA.vecMax.x, rA.vecMin.y ) );
		pL.append( ets_Int2DVec( rA.vecMax.x, rA.vecMax.y ) );
		pL.append( ets_Int2DVec( rA.vecMin.x, rA.vecMax.y ) );
		return pL;
	}

	// Rounds towards zero and not downwards, so a slightly negative edge moves to 0: (-0.5, 1.9,
	// 10.9, 20.2) becomes (0, 1, 10, 20).
	ets_IntRect epi_truncated( const ets_FloatRect& rA )
	{
		return ets_IntRect( epi_toInt32( rA.vecMin.x ), epi_toInt32( rA.vecMin.y ), epi_toInt32( rA.vecMax.x ), epi_toInt32( rA.vecMax.y ) );
	}

	/** the name of an item that two outputs of a converter share (epi_UNUSED outputs aside), or null.
	    Outputs that are all made present before they are written cannot share an item: the second one made
	    present replaces the first while the converter still writes into it. */
	const char* epi_sharedOutput( std::initializer_list< epi_DCRID > idsA )
	{
		// Compares each id with those after it, so for three ids the pairs are 1-2, 1-3 and 2-3.
		// Several outputs may be epi_UNUSED at once, because such outputs refer to no item.
		for( auto aL = idsA.begin(); aL != idsA.end(); ++aL )
			for( auto bL = aL + 1; bL != idsA.end(); ++bL )
				if( *aL != epi_UNUSED && *aL == *bL ) return epi_name( *aL );
		return nullptr;
	}
}

// subA holds fractions of rectA, with (0, 0, 1, 1) meaning the whole rectangle. The lower edges
// are measured from the minimum and the upper ones back from the maximum, so a fraction of 1
// returns the maximum without rounding. Example: (10, 20, 110, 70) with (0.1, 0.2, 0.9, 0.8) is
// 100 by 50 and gives (20, 30, 100, 60).
ets_FloatRect epi_subRect( const ets_FloatRect& rectA, const ets_FloatRect& subA )
{
	float wL = rectA.vecMax.x - rectA.vecMin.x, hL = rectA.vecMax.y - rectA.vecMin.y;
	return ets_FloatRect( rectA.vecMin.x + wL * subA.vecMin.x, rectA.vecMin.y + hL * subA.vecMin.y,
	                      rectA.vecMax.x + ( subA.vecMax.x - 1.0f ) * wL, rectA.vecMax.y + ( subA.vecMax.y - 1.0f ) * hL );
}

// The integer form cuts the offsets towards zero, not the resulting edges, so equal margins stay
// equal on both sides. Example: (0, 0, 101, 101) with (0.25, 0.25, 0.75, 0.75) has offsets of
// 25.25 and -25.25, which become 25 and -25, and the result is (25, 25, 76, 76).
ets_IntRect epi_subRect( const ets_IntRect& rectA, const ets_FloatRect& subA )
{
	// The extents are formed in double because the difference of two int32 edges can exceed the
	// int32 range.
	const double wL = double( rectA.vecMax.x ) - rectA.vecMin.x, hL = double( rectA.vecMax.y ) - rectA.vecMin.y;
	return ets_IntRect( epi_toInt32( rectA.vecMin.x + std::trunc( double( float( wL ) * subA.vecMin.x ) ) ),
	                    epi_toInt32( rectA.vecMin.y + std::trunc( double( float( hL ) * subA.vecMin.y ) ) ),
	                    epi_toInt32( rectA.vecMax.x + std::trunc( ( double( subA.vecMax.x ) - 1.0 ) * wL ) ),
	                    epi_toInt32( rectA.vecMax.y + std::trunc( ( double( subA.vecMax.y ) - 1.0 ) * hL ) ) );
}

// ---------------------------------------------------------------- copy

epi_CopyCnv::epi_CopyCnv() { processApprovedOnly( false ); }

// The low twelve bits of the class id are the index into this package's class table; the other
// converters look up their class the same way.
const ebs_ClassId& epi_CopyCnv::classId() const { return epi_classIdArrG[ epi_CopyCnv_ID & 0xFFF ]; }

ebs_Object& epi_CopyCnv::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& epi_CopyCnv::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return assign( static_cast< const epi_CopyCnv& >( objectA ) );
}

epi_CopyCnv& epi_CopyCnv::assign( const epi_CopyCnv& cnvA )
{
	// Without this test, assigning a converter to itself would resize the very list that is then
	// read.
	if( &cnvA == this ) return *this;
	actionListE.size( cnvA.actionListE.size() );
	for( int32 iL = 0; iL < cnvA.actionListE.size(); iL++ ) actionListE[ iL ] = cnvA.actionListE[ iL ];
	return *this;
}

// An action is the triple kind, source, destination. Kind 1 copies and any other kind shares the
// object. A destination of epi_UNUSED means removal, whatever the kind is.
void epi_CopyCnv::addAction( int32 kindA, epi_DCRID srcA, epi_DCRID dstA )
{
	ebs_IntArr aL;
	aL.size( 3 );
	aL[ 0 ] = kindA;
	aL[ 1 ] = int32( srcA );
	aL[ 2 ] = int32( dstA );
	int32 nL = actionListE.size();
	// The list has to keep its present actions while it grows, hence the second argument.
	actionListE.size( nL + 1, true );
	actionListE[ nL ] = aL;
}

// Produces the text line that parseAction() takes apart again. The test for removal comes before
// the kind, in the same order as in inProcess(), so the text shows what will really happen. Kinds
// other than 1 are written as "reference" and therefore come back as 2.
ebs_String epi_CopyCnv::convert( const ebs_IntArr& actionA ) const
{
	if( actionA.size() < 3 )
		throw ert_Error( "ebs_String epi_CopyCnv::convert( const ebs_IntArr& actionA ) const:actionA has size '%i' < 3 ", actionA.size() );
	std::string sL;
	epi_DCRID srcL = epi_DCRID( uint32( actionA[ 1 ] ) ), dstL = epi_DCRID( uint32( actionA[ 2 ] ) );
	if( dstL == epi_UNUSED ) sL = std::string( "remove    " ) + epi_name( srcL );
	else sL = std::string( actionA[ 0 ] == 1 ? "copy      " : "reference " ) + epi_name( srcL ) + "\tto " + epi_name( dstL );
	return ebs_String( sL.c_str() );
}

// Runs the actions in list order on the live carrier, so an action sees the results of those
// before it. "copy A to B" followed by "remove A" thus moves an item; in the opposite order the
// source would already be gone.
void epi_CopyCnv::inProcess() const
{
	epi_CommonDCR& dcrL = commonDCR();
	for( int32 iL = 0; iL < actionListE.size(); iL++ )
	{
		const ebs_IntArr& aL = actionListE[ iL ];
		uint32 srcL = uint32( aL[ 1 ] ), dstL = uint32( aL[ 2 ] );
		if( dstL == epi_UNUSED )
		{
			// Removing an item that is not there is accepted silently, so a list can clean up
			// optional items.
			if( dcrL.contains( srcL ) ) dcrL.remove( srcL );
			continue;
		}
		ebs_Object& srcObjL = dcrL.get( srcL );
		// An item is neither copied nor referenced onto itself. The lookup of the source has still
		// taken place by then.
		if( srcL == dstL ) continue;
		// Gives the destination an object of exactly the source's class. An item that already has
		// this class is kept and overwritten in place; one of another class is replaced.
		ebs_Object& dstObjL = dcrL.set( dstL, srcObjL.classId() );
		// Kind 1 assigns the value into the object under the destination id. Otherwise the
		// destination holds the source object itself, so a later change made through one id also
		// shows through the other.
		if( aL[ 0 ] == 1 ) dstObjL = srcObjL;
		else dcrL.set( dstL ).hold( ebs_ObjectPtr( &srcObjL ) );
	}
}

// Splits the line at spaces and tabs and accepts "remove X", "copy X Y" and "copy X to Y", the
// last two also with "reference". The word "to" is optional, which is why the destination is taken
// from the last token: "copy A to B" has four tokens and adds (1, A, B). Any other line raises an
// error that quotes it.
void epi_CopyCnv::parseAction( const char* lineA )
{
	std::string lineL( lineA );
	std::vector< std::string > tokL;
	size_t pL = 0;
	while( pL < lineL.size() )
	{
		while( pL < lineL.size() && ( lineL[ pL ] == ' ' || lineL[ pL ] == '\t' ) ) pL++;
		size_t sL = pL;
		while( pL < lineL.size() && lineL[ pL ] != ' ' && lineL[ pL ] != '\t' ) pL++;
		if( pL > sL ) tokL.push_back( lineL.substr( sL, pL - sL ) );
	}
	if( tokL.size() == 2 && tokL[ 0 ] == "remove" )
	{
		addAction( 1, epi_dcrId( tokL[ 1 ].c_str() ), epi_UNUSED );
		return;
	}
	if( ( tokL.size() == 3 || ( tokL.size() == 4 && tokL[ 2 ] == "to" ) ) && ( tokL[ 0 ] == "copy" || tokL[ 0 ] == "reference" ) )
	{
		addAction( tokL[ 0 ] == "copy" ? 1 : 2, epi_dcrId( tokL[ 1 ].c_str() ), epi_dcrId( tokL.back().c_str() ) );
		return;
	}
	throw ert_Error( "unhandled command '%s'", lineA );
}

// Text form is one command per line closed by "end_of_list"; binary form is a count followed by
// the triples. The terminator is what ends the loop in read(), since the text carries no count.
esm_OutStream& epi_CopyCnv::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 200 );
	if( outA.isText() )
	{
		for( int32 iL = 0; iL < actionListE.size(); iL++ )
		{
			outA.write( convert( actionListE[ iL ] ).cStr() );
			outA.write( "\n" );
		}
		outA.write( "end_of_list\n" );
		epi_writeEndOf( outA, classId() );
	}
	else
	{
		outA.write( actionListE.size() );
		for( int32 iL = 0; iL < actionListE.size(); iL++ ) actionListE[ iL ].write( outA );
	}
	return outA;
}

esm_InStream& epi_CopyCnv::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 200 );
	// The actions read replace the present list and are not appended to it.
	actionListE.clear();
	if( inA.isText() )
	{
		for( ;; )
		{
			inA.skipWhiteAndComments();
			// The terminator is looked for before any byte of the line is taken; once consumed as
			// a line, it would reach parseAction() as an unknown command.
			if( inA.isNext( "end_of_list" ) ) break;
			std::string lineL;
			uint8 byteL = 0;
			while( !inA.eof() )
			{
				byteL = inA.get();
				if( byteL == '\n' ) break;
				// Carriage returns are dropped, so lines ending in CR LF give the same tokens as
				// lines ending in LF.
				if( byteL != '\r' ) lineL += char( byteL );
			}
			// White space was skipped above, so an empty line here means that the input has run
			// out. The missing terminator is then demanded instead of parsing an empty command.
			if( lineL.empty() ) inA.expect( "end_of_list" );
			parseAction( lineL.c_str() );
		}
		inA.expect( "end_of_list" );
	}
	else
	{
		int32 nL = ebs_readCount( inA, 4, "esm_InStream& epi_CopyCnv::read( esm_InStream& inA )" );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			ebs_IntArr aL;
			aL.read( inA );
			// an action is kind, source and destination: shorter arrays would be read past their end
			if( aL.size() != 3 ) inA.error( "esm_InStream& epi_CopyCnv::read( esm_InStream& inA ): action %i has %i values instead of 3", iL, aL.size() );
			// The list grows by one entry after an action has been read, so its size follows the
			// data found and not the announced count.
			int32 kL = actionListE.size();
			actionListE.size( kL + 1, true );
			actionListE[ kL ] = aL;
		}
	}
	return inA;
}

// ---------------------------------------------------------------- status

epi_StatusCnv::epi_StatusCnv() : statusAndE( 0xFFFFFFFFu ), statusXorE( 0u ) { processApprovedOnly( false ); }

const ebs_ClassId& epi_StatusCnv::classId() const { return epi_classIdArrG[ epi_StatusCnv_ID & 0xFFF ]; }

ebs_Object& epi_StatusCnv::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& epi_StatusCnv::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return assign( static_cast< const epi_StatusCnv& >( objectA ) );
}

epi_StatusCnv& epi_StatusCnv::assign( const epi_StatusCnv& cnvA )
{
	statusAndE = cnvA.statusAndE;
	statusXorE = cnvA.statusXorE;
	return *this;
}

void epi_StatusCnv::inProcess() const
{
	epi_CommonDCR& dcrL = commonDCR();
	// Per bit: AND 1 with XOR 0 keeps it, AND 0 with XOR 0 clears it, AND 0 with XOR 1 sets it,
	// and AND 1 with XOR 1 flips it. Example: status 0x05 with AND 0xFFFFFFFB and XOR 0x02 becomes
	// 0x01 and then 0x03. The initial masks, all ones and zero, change nothing. The approved and
	// numbering bits are part of this word and can be altered too.
	dcrL.statusE = ( dcrL.statusE & statusAndE.bitsE ) ^ statusXorE.bitsE;
}

esm_OutStream& epi_StatusCnv::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 200 );
	if( outA.isText() )
	{
		// read() does not ask for the formula line; it has to keep its leading '#' so that the
		// reader can pass over it as a comment.
		outA.write( "#new status = ( (old status) & (status and) ) ^ (status xor)\nstatus AND = " );
		statusAndE.write( outA );
		outA.write( "\nstatus XOR = " );
		statusXorE.write( outA );
		outA.write( "\n" );
		epi_writeEndOf( outA, classId() );
	}
	else
	{
		statusAndE.write( outA );
		statusXorE.write( outA );
	}
	return outA;
}

// In binary form no label tells the two masks apart, so only their order identifies them: AND
// first, then XOR.
esm_InStream& epi_StatusCnv::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 200 );
	if( inA.isText() ) inA.expect( "status AND =" );
	statusAndE.read( inA );
	if( inA.isText() ) inA.expect( "status XOR =" );
	statusXorE.read( inA );
	return inA;
}

// ---------------------------------------------------------------- position correction

epi_PosCorCnv::epi_PosCorCnv()
	: inImageIdE( epi_MAIN_BYTE_IMAGE ), inImageInfoIdE( epi_MAIN_IMAGE_INFO ), inGraphIdE( epi_MAIN_SPATIAL_GRAPH ),
	  outImageIdE( epi_MAIN_BYTE_IMAGE ), outImageInfoIdE( epi_MAIN_IMAGE_INFO ), outGraphIdE( epi_MAIN_SPATIAL_GRAPH )
{
	processApprovedOnly( false );
}

const ebs_ClassId& epi_PosCorCnv::classId() const { return epi_classIdArrG[ epi_PosCorCnv_ID & 0xFFF ]; }

ebs_Object& epi_PosCorCnv::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& epi_PosCorCnv::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const epi_PosCorCnv& cL = static_cast< const epi_PosCorCnv& >( objectA );
	// copy() runs before assign(), which handles just the members that this class adds.
	copy( cL );
	return assign( cL );
}

// Takes over the six ids. centerE is left out because it is a result that inProcess() writes, not
// part of the configuration.
epi_PosCorCnv& epi_PosCorCnv::assign( const epi_PosCorCnv& cnvA )
{
	inImageIdE = cnvA.inImageIdE; inImageInfoIdE = cnvA.inImageInfoIdE; inGraphIdE = cnvA.inGraphIdE;
	outImageIdE = cnvA.outImageIdE; outImageInfoIdE = cnvA.outImageInfoIdE; outGraphIdE = cnvA.outGraphIdE;
	return *this;
}

// Turns the image and the graph by the graph's roll angle about a common centre and then derives
// the box, polygon and principal matrix in the image information from the resulting graph. The
// inputs and the output ids are checked before the first set(), so an error found there leaves the
// carrier as it was.
void epi_PosCorCnv::inProcess() const
{
	epi_CommonDCR& dcrL = commonDCR();
	epi_requireItem( dcrL, inImageIdE, "void epi_PosCorCnv::inProcess() const: input image '%s' not found in data carrier" );
	epi_requireItem( dcrL, inImageInfoIdE, "void epi_PosCorCnv::inProcess() const: input image info '%s' not found in data carrier" );
	epi_requireItem( dcrL, inGraphIdE, "void epi_PosCorCnv::inProcess() const: input graph '%s' not found in data carrier" );
	if( const char* sharedL = epi_sharedOutput( { outImageIdE, outImageInfoIdE, outGraphIdE } ) )
		throw ert_Error( "void epi_PosCorCnv::inProcess() const: two outputs name the same item '%s'", sharedL );
	// inputs by value: the outputs may be the same items
	eim_ByteImage inImageL;
	inImageL = dcrL.image( inImageIdE );
	eim_ImageInfo inInfoL( dcrL.imageInfo( inImageInfoIdE ) );
	egp_SpatialGraph inGraphL( dcrL.spatialGraph( inGraphIdE ) );
	eim_Image& outImageL = static_cast< eim_Image& >( dcrL.set( outImageIdE, eim_cid( eim_ByteImage_ID ) ) );
	eim_ImageInfo& outInfoL = static_cast< eim_ImageInfo& >( dcrL.set( outImageInfoIdE, eim_cid( eim_ImageInfo_ID ) ) );
	egp_SpatialGraph& outGraphL = static_cast< egp_SpatialGraph& >( dcrL.set( outGraphIdE, egp_cid( egp_SpatialGraph_ID ) ) );
	// The output information starts as a full copy of the input; just the geometric fields are
	// replaced at the end.
	outInfoL = inInfoL;

	// The centre is rounded to whole pixels, halves upwards (63.5 gives 64, 10.4 gives 10). The
	// image can then turn about a pixel and the graph about the same point; with the unrounded
	// centre the two would drift apart by a fraction of a pixel.
	ets_Float3DVec cL = inGraphL.center( 0xFFFFFFFFu );
	cL.x = float( std::floor( cL.x + 0.5f ) );
	cL.y = float( std::floor( cL.y + 0.5f ) );
	// centerE keeps the rounded centre of the latest run and is set even when no rotation follows.
	centerE = cL;
	ets_Int2DVec pL( epi_toInt32( cL.x ), epi_toInt32( cL.y ) );
	float aL = inGraphL.roll();
	// The plain copy comes first: it is the result when nothing is rotated, and otherwise
	// rotateZ() starts from a complete graph.
	outGraphL = inGraphL;
	// A rotation needs an angle that is not negligible and a centre pixel inside the image; for a
	// width of 640, x may be 0 to 639. If either fails, image and graph both stay unrotated, so
	// they still match. A NaN angle fails the comparison and ends in the same branch.
	if( std::fabs( aL ) >= 1e-20f && pL.x >= 0 && pL.x < inImageL.width() && pL.y >= 0 && pL.y < inImageL.height() )
	{
		outImageL.rotate( inImageL, aL, pL );
		// The graph takes the negated angle while the image takes it unchanged. The two signs
		// belong together: changing one alone would turn the nodes away from the pixels they mark.
		outGraphL.rotateZ( -double( aL ), cL, inGraphL, 0xFFFFFFFFu );
	}
	else outImageL = inImageL;
	// These fields come from the output graph in either case, so the information fits the graph
	// even when no rotation took place.
	outInfoL.boundingBoxE = outGraphL.boundingBox( 0xFFFFFFFFu );
	outInfoL.boundingPolygonE = outGraphL.convexHull();
	outInfoL.principalMatrixE = outGraphL.principalMatE;
}

esm_OutStream& epi_PosCorCnv::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 200 );
	epi_writeId( outA, "in image id =           ", inImageIdE );
	epi_writeId( outA, "in image info id =      ", inImageInfoIdE );
	epi_writeId( outA, "in spatial graph id =   ", inGraphIdE );
	epi_writeId( outA, "out image id =          ", outImageIdE );
	epi_writeId( outA, "out image info id =     ", outImageInfoIdE );
	epi_writeId( outA, "out spatial graph id =  ", outGraphIdE );
	epi_writeEndOf( outA, classId() );
	return outA;
}

esm_InStream& epi_PosCorCnv::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 200 );
	epi_readId( inA, "in image id =", inImageIdE );
	epi_readId( inA, "in image info id =", inImageInfoIdE );
	epi_readId( inA, "in spatial graph id =", inGraphIdE );
	epi_readId( inA, "out image id =", outImageIdE );
	epi_readId( inA, "out image info id =", outImageInfoIdE );
	epi_readId( inA, "out spatial graph id =", outGraphIdE );
	// The check waits until all the ids are read, because two of them can clash only then.
	// inProcess() repeats it, since assignment is another way for ids to get into the converter.
	if( const char* sharedL = epi_sharedOutput( { outImageIdE, outImageInfoIdE, outGraphIdE } ) )
		inA.error( "esm_InStream& epi_PosCorCnv::read( esm_InStream& inA ): two outputs name the same item '%s'", sharedL );
	return inA;
}

// ---------------------------------------------------------------- background suppression

epi_BckSupCnv::epi_BckSupCnv()
	: actionTypeE( epi_ENFORCE ), sectionTypeE( epi_BOUNDING_POLYGON ), inImageIdE( epi_MAIN_BYTE_IMAGE ), inImageInfoIdE( epi_MAIN_IMAGE_INFO ),
	  outImageIdE( epi_MAIN_BYTE_IMAGE ), outImageInfoIdE( epi_MAIN_IMAGE_INFO ), subBoxE( 0.0f, 0.0f, 1.0f, 1.0f )
{
	processApprovedOnly( false );
}

const ebs_ClassId& epi_BckSupCnv::classId() const { return epi_classIdArrG[ epi_BckSupCnv_ID & 0xFFF ]; }

ebs_Object& epi_BckSupCnv::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& epi_BckSupCnv::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const epi_BckSupCnv& cL = static_cast< const epi_BckSupCnv& >( objectA );
	copy( cL );
	return assign( cL );
}

epi_BckSupCnv& epi_BckSupCnv::assign( const epi_BckSupCnv& cnvA )
{
	actionTypeE = cnvA.actionTypeE;
	sectionTypeE = cnvA.sectionTypeE;
	suppressionE = cnvA.suppressionE;
	inImageIdE = cnvA.inImageIdE; inImageInfoIdE = cnvA.inImageInfoIdE;
	outImageIdE = cnvA.outImageIdE; outImageInfoIdE = cnvA.outImageInfoIdE;
	subBoxE = cnvA.subBoxE;
	return *this;
}

// Passes the area outside or inside the chosen polygon to suppressionE as a section and marks the
// image information as suppressed. Both information ids are optional here: epi_UNUSED leaves out
// that side, and local objects take its place.
void epi_BckSupCnv::inProcess() const
{
	const char* sigL = "void epi_BckSupCnv::inProcess() const";
	if( const char* sharedL = epi_sharedOutput( { outImageIdE, outImageInfoIdE } ) ) throw ert_Error( "%s: two outputs name the same item '%s'", sigL, sharedL );
	epi_CommonDCR& dcrL = commonDCR();
	eim_ByteImage inImageL;
	// The pixels are copied because the output is by default the same item as the input, and
	// suppress() reads one image while it fills the other.
	inImageL = dcrL.image( inImageIdE );
	eim_Image& outImageL = static_cast< eim_Image& >( dcrL.set( outImageIdE, eim_cid( eim_ByteImage_ID ) ) );
	eim_ImageInfo inInfoL;
	// Without an input item the information stays as constructed, so the section and the flag
	// below are judged from that state.
	if( inImageInfoIdE != epi_UNUSED ) inInfoL = dcrL.imageInfo( inImageInfoIdE );
	eim_ImageInfo defaultOutL;
	// Pointing to a local object lets the flag be written at the end without asking whether an
	// information output is wanted.
	eim_ImageInfo* outInfoL = &defaultOutL;
	if( outImageInfoIdE != epi_UNUSED )
	{
		outInfoL = &static_cast< eim_ImageInfo& >( dcrL.set( outImageInfoIdE, eim_cid( eim_ImageInfo_ID ) ) );
		*outInfoL = inInfoL;
	}
	// With an action other than epi_ENFORCE, an image already marked as suppressed is not
	// processed a second time. The mark is the one set at the end of an earlier run and carried
	// along in the image information.
	if( actionTypeE != epi_ENFORCE && inInfoL.backgroundSuppressionE ) return;

	ets_IntPolygon polyL;
	switch( sectionTypeE )
	{
		case epi_WHOLE_IMAGE:
			// The sub box cuts the section out of the image rectangle. For an image of 200 by 100
			// and a sub box of (0.25, 0, 0.75, 1) the corners are (50, 0), (150, 0), (150, 100)
			// and (50, 100).
			polyL = epi_corners( epi_subRect( ets_IntRect( 0, 0, inImageL.width(), inImageL.height() ), subBoxE ) );
			break;
		case epi_BOUNDING_POLYGON:
			// The sub box plays no part for a polygon. An empty one is refused, because it would
			// describe no section at all.
			if( inInfoL.boundingPolygonE.size() == 0 ) throw ert_Error( "%s: no bounding polygon available", sigL );
			for( int32 iL = 0; iL < inInfoL.boundingPolygonE.size(); iL++ )
				polyL.append( ets_Int2DVec( int32( inInfoL.boundingPolygonE[ iL ].x ), int32( inInfoL.boundingPolygonE[ iL ].y ) ) );
			break;
		case epi_BOUNDING_BOX:
			polyL = epi_corners( epi_truncated( epi_subRect( inInfoL.boundingBoxE, subBoxE ) ) );
			break;
		default:
			throw ert_Error( "%s: unhandled image section type %s", sigL, epi_name( sectionTypeE ) );
	}
	suppressionE.suppress( inImageL, polyL, outImageL );
	// Set after suppress() has returned, so a run that ends in an exception does not mark the
	// image as done.
	outInfoL->backgroundSuppressionE = true;
}

esm_OutStream& epi_BckSupCnv::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 200 );
	bool textL = outA.isText();
	epi_writeEnum( outA, "action type =        ", actionTypeE );
	epi_writeEnum( outA, "image section type = ", sectionTypeE );
	if( textL ) outA.write( "background suppression:\n" );
	suppressionE.write( outA );
	if( textL ) outA.write( "\n" );
	epi_writeId( outA, "in image id =       ", inImageIdE );
	epi_writeId( outA, "in image info id =  ", inImageInfoIdE );
	epi_writeId( outA, "out image id =      ", outImageIdE );
	epi_writeId( outA, "out image info id = ", outImageInfoIdE );
	if( textL ) outA.write( "sub bounding box:\n" );
	subBoxE.write( outA );
	if( textL ) outA.write( "\n" );
	epi_writeEndOf( outA, classId() );
	return outA;
}

// The settings of the suppression stand between the enumerations and the ids, and the sub box
// comes last. Binary data carries no labels for these two blocks, so moving one would shift the
// reading of all that follows.
esm_InStream& epi_BckSupCnv::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 200 );
	bool textL = inA.isText();
	epi_readEnum( inA, "action type =", actionTypeE );
	epi_readEnum( inA, "image section type =", sectionTypeE );
	if( textL ) inA.expect( "background suppression:" );
	suppressionE.read( inA );
	epi_readId( inA, "in image id =", inImageIdE );
	epi_readId( inA, "in image info id =", inImageInfoIdE );
	epi_readId( inA, "out image id =", outImageIdE );
	epi_readId( inA, "out image info id =", outImageInfoIdE );
	if( const char* sharedL = epi_sharedOutput( { outImageIdE, outImageInfoIdE } ) )
		inA.error( "esm_InStream& epi_BckSupCnv::read( esm_InStream& inA ): two outputs name the same item '%s'", sharedL );
	if( textL ) inA.expect( "sub bounding box:" );
	subBoxE.read( inA );
	return inA;
}

// ---------------------------------------------------------------- histogram equalisation

epi_HstEquCnv::epi_HstEquCnv()
	: actionTypeE( epi_ENFORCE ), sectionTypeE( epi_BOUNDING_BOX ), inImageIdE( epi_MAIN_BYTE_IMAGE ), inImageInfoIdE( epi_MAIN_IMAGE_INFO ),
	  outImageIdE( epi_MAIN_BYTE_IMAGE ), outImageInfoIdE( epi_MAIN_IMAGE_INFO )
{
	processApprovedOnly( false );
}

const ebs_ClassId& epi_HstEquCnv::classId() const { return epi_classIdArrG[ epi_HstEquCnv_ID & 0xFFF ]; }

ebs_Object& epi_HstEquCnv::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& epi_HstEquCnv::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const epi_HstEquCnv& cL = static_cast< const epi_HstEquCnv& >( objectA );
	copy( cL );
	return assign( cL );
}

epi_HstEquCnv& epi_HstEquCnv::assign( const epi_HstEquCnv& cnvA )
{
	actionTypeE = cnvA.actionTypeE;
	sectionTypeE = cnvA.sectionTypeE;
	inImageIdE = cnvA.inImageIdE; inImageInfoIdE = cnvA.inImageInfoIdE;
	outImageIdE = cnvA.outImageIdE; outImageInfoIdE = cnvA.outImageInfoIdE;
	return *this;
}

// Equalises the image over the chosen section and sets the matching flag in the image information.
// In contrast to the background suppression, the code has no branch for an unused information id,
// so both information ids have to name items. The sub box is unknown here: a section is used
// whole.
void epi_HstEquCnv::inProcess() const
{
	const char* sigL = "void epi_HstEquCnv::inProcess() const";
	epi_CommonDCR& dcrL = commonDCR();
	epi_requireItem( dcrL, inImageIdE, "input image '%s' not found in data carrier" );
	epi_requireItem( dcrL, inImageInfoIdE, "input image info '%s' not found in data carrier" );
	if( const char* sharedL = epi_sharedOutput( { outImageIdE, outImageInfoIdE } ) ) throw ert_Error( "%s: two outputs name the same item '%s'", sigL, sharedL );
	eim_ByteImage inImageL;
	inImageL = dcrL.image( inImageIdE );
	eim_ImageInfo inInfoL( dcrL.imageInfo( inImageInfoIdE ) );
	eim_Image& outImageL = static_cast< eim_Image& >( dcrL.set( outImageIdE, eim_cid( eim_ByteImage_ID ) ) );
	eim_ImageInfo& outInfoL = static_cast< eim_ImageInfo& >( dcrL.set( outImageInfoIdE, eim_cid( eim_ImageInfo_ID ) ) );
	outInfoL = inInfoL;
	// Same rule as for the suppression, but with its own flag, so the two treatments are skipped
	// or repeated independently of each other.
	if( actionTypeE != epi_ENFORCE && inInfoL.histogramEqualizationE ) return;
	switch( sectionTypeE )
	{
		case epi_WHOLE_IMAGE:
			equalizationE.equalize( inImageL, ets_IntRect( 0, 0, inImageL.width(), inImageL.height() ), outImageL );
			break;
		case epi_BOUNDING_POLYGON:
			if( inInfoL.boundingPolygonE.size() == 0 ) throw ert_Error( "%s: no bounding polygon available", sigL );
			equalizationE.equalize( inImageL, inInfoL.boundingPolygonE, outImageL );
			break;
		case epi_BOUNDING_BOX:
			// The equalisation works on whole pixels for a box, so the edges are cut towards zero;
			// the polygon above is handed over with its float coordinates.
			equalizationE.equalize( inImageL, epi_truncated( inInfoL.boundingBoxE ), outImageL );
			break;
		default:
			throw ert_Error( "%s: unhandled image section type %s", sigL, epi_name( sectionTypeE ) );
	}
	// The flag follows the work, so an exception from equalize() leaves the value copied from the
	// input.
	outInfoL.histogramEqualizationE = true;
}

esm_OutStream& epi_HstEquCnv::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 200 );
	epi_writeEnum( outA, "action type =           ", actionTypeE );
	epi_writeEnum( outA, "image section type =    ", sectionTypeE );
	epi_writeId( outA, "in image id =           ", inImageIdE );
	epi_writeId( outA, "in image info id =      ", inImageInfoIdE );
	epi_writeId( outA, "out image id =          ", outImageIdE );
	epi_writeId( outA, "out image info id =     ", outImageInfoIdE );
	if( outA.isText() ) outA.write( "histogram equalization:\n" );
	equalizationE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	epi_writeEndOf( outA, classId() );
	return outA;
}

esm_InStream& epi_HstEquCnv::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 200 );
	epi_readEnum( inA, "action type =", actionTypeE );
	epi_readEnum( inA, "image section type =", sectionTypeE );
	epi_readId( inA, "in image id =", inImageIdE );
	epi_readId( inA, "in image info id =", inImageInfoIdE );
	epi_readId( inA, "out image id =", outImageIdE );
	epi_readId( inA, "out image info id =", outImageInfoIdE );
	if( const char* sharedL = epi_sharedOutput( { outImageIdE, outImageInfoIdE } ) )
		inA.error( "esm_InStream& epi_HstEquCnv::read( esm_InStream& inA ): two outputs name the same item '%s'", sharedL );
	if( inA.isText() ) inA.expect( "histogram equalization:" );
	equalizationE.read( inA );
	return inA;
}

// ---------------------------------------------------------------- crop and resize

namespace
{
	// A centre of (50, 40) with a size of 20 by 10 gives (40, 35, 60, 45).
	ets_FloatRect epi_centred( const ets_Float2DVec& cA, float wA, float hA )
	{
		return ets_FloatRect( cA.x - wA / 2.0f, cA.y - hA / 2.0f, cA.x + wA / 2.0f, cA.y + hA / 2.0f );
	}

	// One side without extent is enough: (5, 5, 5, 9) counts as zero. The comparison is exact, so
	// a very thin rectangle or one with swapped edges does not.
	bool epi_isZero( const ets_FloatRect& rA ) { return rA.vecMin.x == rA.vecMax.x || rA.vecMin.y == rA.vecMax.y; }

	/** a point of the input image in output coordinates */
	ets_Float2DVec epi_mapPoint( const ets_Float2DVec& pA, const ets_FloatRect& cA, int32 wA, int32 hA )
	{
		// Shifts by the crop's origin and scales by output size over crop size. For the crop (100,
		// 50, 300, 150) and an output of 128 by 64, the point (200, 100) lands at (64, 32). Points
		// outside the crop give coordinates outside the output. The crop must have a width and a
		// height, since both are divisors.
		return ets_Float2DVec( float( ( double( pA.x ) - cA.vecMin.x ) * wA / ( double( cA.vecMax.x ) - cA.vecMin.x ) ),
		                       float( ( double( pA.y ) - cA.vecMin.y ) * hA / ( double( cA.vecMax.y ) - cA.vecMin.y ) ) );
	}

	// Mapping two opposite corners is enough, because shifting and scaling keep the edges parallel
	// to the axes.
	ets_FloatRect epi_mapRect( const ets_FloatRect& rA, const ets_FloatRect& cA, int32 wA, int32 hA )
	{
		return ets_FloatRect( epi_mapPoint( rA.vecMin, cA, wA, hA ), epi_mapPoint( rA.vecMax, cA, wA, hA ) );
	}

	// Cuts the edges to whole pixels but stays in float, the type that the mapping functions take.
	ets_FloatRect epi_truncatedF( const ets_FloatRect& rA )
	{
		return ets_FloatRect( float( epi_toInt32( rA.vecMin.x ) ), float( epi_toInt32( rA.vecMin.y ) ), float( epi_toInt32( rA.vecMax.x ) ), float( epi_toInt32( rA.vecMax.y ) ) );
	}
}

epi_CrpRszCnv::epi_CrpRszCnv()
	: actionTypeE( epi_FALLBACK ), sectionTypeE( epi_BOUNDING_BOX ), groupMaskE( 0xFFFFFFFFu ), subBoxE( 0.0f, 0.0f, 1.0f, 1.0f ),
	  widthE( 128 ), heightE( 128 ), objectSizeRatioE( 0.7f ), inImageIdE( epi_MAIN_BYTE_IMAGE ), inImageInfoIdE( epi_MAIN_IMAGE_INFO ),
	  inGraphIdE( epi_MAIN_SPATIAL_GRAPH ), inPoiIdE( epi_UNUSED ), outImageIdE( epi_MAIN_BYTE_IMAGE ), outImageInfoIdE( epi_MAIN_IMAGE_INFO ),
	  outGraphIdE( epi_MAIN_SPATIAL_GRAPH ), outPoiIdE( epi_UNUSED ), lockAspectRatioE( true ), srcWidthE( 0.0f ), srcHeightE( 0.0f ), cropOnlyE( false )
{
	processApprovedOnly( false );
}

const ebs_ClassId& epi_CrpRszCnv::classId() const { return epi_classIdArrG[ epi_CrpRszCnv_ID & 0xFFF ]; }

ebs_Object& epi_CrpRszCnv::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& epi_CrpRszCnv::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const epi_CrpRszCnv& cL = static_cast< const epi_CrpRszCnv& >( objectA );
	copy( cL );
	return assign( cL );
}

epi_CrpRszCnv& epi_CrpRszCnv::assign( const epi_CrpRszCnv& cnvA )
{
	actionTypeE = cnvA.actionTypeE; sectionTypeE = cnvA.sectionTypeE; groupMaskE = cnvA.groupMaskE; subBoxE = cnvA.subBoxE;
	widthE = cnvA.widthE; heightE = cnvA.heightE; objectSizeRatioE = cnvA.objectSizeRatioE;
	inImageIdE = cnvA.inImageIdE; inImageInfoIdE = cnvA.inImageInfoIdE; inGraphIdE = cnvA.inGraphIdE; inPoiIdE = cnvA.inPoiIdE;
	outImageIdE = cnvA.outImageIdE; outImageInfoIdE = cnvA.outImageInfoIdE; outGraphIdE = cnvA.outGraphIdE; outPoiIdE = cnvA.outPoiIdE;
	lockAspectRatioE = cnvA.lockAspectRatioE; srcWidthE = cnvA.srcWidthE; srcHeightE = cnvA.srcHeightE; cropOnlyE = cnvA.cropOnlyE;
	return *this;
}

// Finds the region to crop. It starts at the configured section; with epi_FALLBACK, a source that
// is absent or has no extent passes on to the next in the order graph, points, information box,
// whole image. The chain runs in one direction and ends at the whole image, so the loop
// terminates. Without fallback the same conditions raise an error. Example: starting at the graph,
// with no graph, no points and an information box of (0, 0, 0, 0), the result is the whole image.
ets_FloatRect epi_CrpRszCnv::regionOfInterest( const eim_Image& imageA, float& scaleA ) const
{
	const epi_CommonDCR& dcrL = commonDCR();
	int32 wL = imageA.width(), hL = imageA.height();
	// The source size counts only when both parts are positive. They are fractions of the image:
	// 0.5 by 0.5 on 640 by 480 asks for 320 by 240. The selected source then supplies just the
	// centre, not the extent.
	bool sizedL = srcWidthE > 0.0f && srcHeightE > 0.0f;
	float roiWL = srcWidthE * float( wL ), roiHL = srcHeightE * float( hL );
	bool fallL = actionTypeE == epi_FALLBACK;
	epi_ImageSectionType typeL = sectionTypeE;
	for( ;; )
	{
		switch( typeL )
		{
			case epi_GRAPH_BOUNDING_BOX:
			{
				if( !dcrL.contains( inGraphIdE ) )
				{
					// The continue applies to the enclosing loop, not to the switch, and so runs
					// the switch again with the new type.
					if( fallL ) { typeL = epi_POI_BOUNDING_BOX; continue; }
					throw ert_Error( "input graph '%s' not found in data carrier", epi_name( inGraphIdE ) );
				}
				const egp_SpatialGraph& gL = dcrL.spatialGraph( inGraphIdE );
				ets_FloatRect rL;
				if( sizedL )
				{
					ets_Float3DVec cL = gL.center( 0xFFFFFFFFu );
					rL = epi_subRect( epi_centred( ets_Float2DVec( cL.x, cL.y ), roiWL, roiHL ), subBoxE );
				}
				else rL = epi_subRect( gL.boundingBox( groupMaskE ), subBoxE );
				if( !epi_isZero( rL ) ) return rL;
				if( fallL ) { typeL = epi_POI_BOUNDING_BOX; continue; }
				throw ert_Error( "bounding box of selected graph is zero" );
			}
			case epi_POI_BOUNDING_BOX:
			{
				if( !dcrL.contains( inPoiIdE ) )
				{
					if( fallL ) { typeL = epi_BOUNDING_BOX; continue; }
					throw ert_Error( "input poi cluster '%s' not found in data carrier", epi_name( inPoiIdE ) );
				}
				const ebs_Object& oL = dcrL.get( inPoiIdE );
				// Fallback covers absent or empty points, not an item of the wrong class: this
				// error is raised in either mode.
				if( !oL.isKindOf( ege_cid( ege_Cluster2D_ID ) ) )
					throw ert_Error( "input poi cluster '%s' of type '%s' is not a point cluster", epi_name( inPoiIdE ), oL.classId().nameE );
				const ege_Cluster2D& cL = static_cast< const ege_Cluster2D& >( oL );
				ets_FloatRect rL = sizedL ? epi_subRect( epi_centred( cL.center(), roiWL, roiHL ), subBoxE ) : epi_subRect( cL.boundingBox(), subBoxE );
				if( !epi_isZero( rL ) ) return rL;
				if( fallL ) { typeL = epi_BOUNDING_BOX; continue; }
				throw ert_Error( "bounding box of selected poi is zero" );
			}
			case epi_BOUNDING_BOX:
			{
				const ets_FloatRect& boxL = dcrL.imageInfo( inImageInfoIdE ).boundingBoxE;
				// Here the box itself is tested, before the sub box or the source size is applied.
				// An empty box is therefore passed over even when its centre would have been
				// enough.
				if( epi_isZero( boxL ) )
				{
					if( fallL ) { typeL = epi_WHOLE_IMAGE; continue; }
					throw ert_Error( "bounding box of image info is zero" );
				}
				return sizedL ? epi_subRect( epi_centred( boxL.center(), roiWL, roiHL ), subBoxE ) : epi_subRect( boxL, subBoxE );
			}
			case epi_WHOLE_IMAGE:
			{
				// The whole image is not enlarged: this replaces the margin factor that the caller
				// passed in. The other sections leave the factor untouched.
				scaleA = 1.0f;
				if( sizedL ) return epi_subRect( epi_centred( ets_Float2DVec( float( wL >> 1 ), float( hL >> 1 ) ), roiWL, roiHL ), subBoxE );
				return ets_FloatRect( epi_subRect( ets_IntRect( 0, 0, wL, hL ), subBoxE ) );
			}
			default:
				throw ert_Error( "void epi_CrpRszCnv::inProcess() const: unhandled image section type '%s'", epi_name( typeL ) );
		}
	}
}

// Cuts the region around the object out of the image and scales it to widthE by heightE, then
// brings box, polygon, graph and points into the new coordinates. The steps build on each other:
// region, margin, aspect ratio, whole pixels, size limit, scaling. The rectangle that results is
// the basis for the mapping of the other items.
void epi_CrpRszCnv::inProcess() const
{
	const char* sigL = "void epi_CrpRszCnv::inProcess() const";
	epi_CommonDCR& dcrL = commonDCR();
	epi_requireItem( dcrL, inImageIdE, "void epi_CrpRszCnv::inProcess() const: input image '%s' not found in data carrier" );
	epi_requireItem( dcrL, inImageInfoIdE, "void epi_CrpRszCnv::inProcess() const: input image info '%s' not found in data carrier" );
	// A sub box without extent would reduce any section to nothing, and in fallback mode it would
	// run through the whole chain before failing.
	if( epi_isZero( subBoxE ) ) throw ert_Error( "%s: sub bounding box is zero", sigL );
	// the input is read in place; the output item is written once the result is complete
	const eim_Image& inImageL = dcrL.image( inImageIdE );
	// A copy is needed because the output information may be the same item, and the old box and
	// polygon are read again after it has been written.
	eim_ImageInfo inInfoL( dcrL.imageInfo( inImageInfoIdE ) );
	int32 wL = inImageL.width(), hL = inImageL.height();
	// objectSizeRatioE is the share of the output that the object is meant to fill. A ratio of 0.7
	// gives a factor of about 1.43, so an object 70 pixels wide gets a crop 100 pixels wide.
	float scaleL = 1.0f / objectSizeRatioE;

	ets_FloatRect roiL = regionOfInterest( inImageL, scaleL );
	ets_Float2DVec centreL = roiL.center();
	ets_FloatRect cL;
	if( !cropOnlyE )
		cL = ets_FloatRect( centreL.x + scaleL * ( roiL.vecMin.x - centreL.x ), centreL.y + scaleL * ( roiL.vecMin.y - centreL.y ),
		                    centreL.x + scaleL * ( roiL.vecMax.x - centreL.x ), centreL.y + scaleL * ( roiL.vecMax.y - centreL.y ) );
	else
	{
		// With crop only, the window has exactly the output size and the margin factor is not
		// used. A centre of (100.4, 50) and 128 by 128 give (36, -14, 164, 114). The far edges are
		// added in double, so an origin at the int32 limit cannot overflow.
		int32 x0L = epi_toInt32( double( centreL.x ) - widthE * 0.5 ), y0L = epi_toInt32( double( centreL.y ) - heightE * 0.5 );
		cL = ets_FloatRect( float( x0L ), float( y0L ), float( double( x0L ) + widthE ), float( double( y0L ) + heightE ) );
	}
	// Both sizes must be at least 1 before the aspect step, which divides by them.
	if( heightE < 1 ) throw ert_Error( "%s: heightE = %i is smaller or equal zero", sigL, heightE );
	if( widthE < 1 ) throw ert_Error( "%s: widthE = %i is smaller or equal zero", sigL, widthE );
	// The product is formed in double because two int32 sizes can overflow. The limit itself is
	// allowed: 4096 by 4096 is exactly 1 << 24.
	if( double( widthE ) * heightE > double( 1 << 24 ) ) throw ert_Error( "%s: %i x %i pixels is too large an output", sigL, widthE, heightE );
	// Written as a negated comparison so that NaN and swapped edges are caught along with zero.
	// The substitute is a box of 10 by 10 about the same centre, which also replaces the width.
	if( !( cL.vecMax.y - cL.vecMin.y > 0.0f ) )
	{
		ert_print( "epi_CrpRszCnv::inProcess(): height of region of interest is zero" );
		cL = epi_centred( cL.center(), 10.0f, 10.0f );
	}
	if( !( cL.vecMax.x - cL.vecMin.x > 0.0f ) ) cL = epi_centred( cL.center(), 10.0f, 10.0f );
	if( lockAspectRatioE )
	{
		float cwL = cL.vecMax.x - cL.vecMin.x, chL = cL.vecMax.y - cL.vecMin.y;
		// Compares the two aspect ratios by cross products and widens the side that is too short,
		// so nothing of the region is lost. For an output of 128 by 128 and a crop of 100 by 50,
		// aL is 6400 and bL is 12800, so the height becomes 12800 / 128 = 100.
		float aL = float( widthE ) * chL, bL = float( heightE ) * cwL;
		if( aL > bL ) cL = epi_centred( cL.center(), aL / float( heightE ), chL );
		else if( aL < bL ) cL = epi_centred( cL.center(), cwL, bL / float( widthE ) );
	}

	// Rounds each edge to the nearest pixel, halves upwards. The conversion saturates, so even an
	// enormous edge is a valid int32 for the size test that follows.
	ets_IntRect intCL( epi_toInt32( std::floor( cL.vecMin.x + 0.5f ) ), epi_toInt32( std::floor( cL.vecMin.y + 0.5f ) ),
	                   epi_toInt32( std::floor( cL.vecMax.x + 0.5f ) ), epi_toInt32( std::floor( cL.vecMax.y + 0.5f ) ) );
	{
		// the region is copied whole before it is scaled: one far outside any image (a box read from a stream) is refused
		const int32 limitL = 1 << 29;
		// The edges are subtracted in double: saturated ones can lie almost 2^32 apart, which an
		// int32 difference cannot hold.
		const double areaL = ( double( intCL.vecMax.x ) - intCL.vecMin.x ) * ( double( intCL.vecMax.y ) - intCL.vecMin.y );
		if( std::abs( double( intCL.vecMin.x ) ) > limitL || std::abs( double( intCL.vecMin.y ) ) > limitL ||
		    std::abs( double( intCL.vecMax.x ) ) > limitL || std::abs( double( intCL.vecMax.y ) ) > limitL || areaL > double( 1 << 24 ) )
			throw ert_Error( "%s: region of interest (%i, %i, %i, %i) is too large", sigL, intCL.vecMin.x, intCL.vecMin.y, intCL.vecMax.x, intCL.vecMax.y );
	}
	eim_ByteImage resultL;
	// From here on cL is the rectangle returned by rescale(), not the one requested. The box,
	// polygon, graph and points have to be mapped with the region that was really scaled, or they
	// would not fit the pixels.
	cL = ets_FloatRect( resultL.rescale( inImageL, intCL, widthE, heightE ) );
	ets_FloatRect truncCL = epi_truncatedF( cL );

	// The part of the crop that lies on the image. If there is none, the toning down is skipped.
	ets_FloatRect vL = cL.intersection( ets_FloatRect( 0.0f, 0.0f, float( wL ), float( hL ) ) );
	if( vL.vecMax.x > vL.vecMin.x && vL.vecMax.y > vL.vecMin.y )
	{
		// The same part in output coordinates. For the crop (-20, 0, 80, 100) and an output of 200
		// by 200 it is (40, 0, 200, 200), so the 40 columns on the left have no image behind them.
		// When it covers the output completely, there is nothing to tone down.
		ets_FloatRect mvL = epi_mapRect( vL, truncCL, widthE, heightE );
		if( mvL.vecMin.x > 0.0f || mvL.vecMin.y > 0.0f || mvL.vecMax.x < float( widthE ) || mvL.vecMax.y < float( heightE ) )
		{
			// suppress() reads from one image and fills another, so the scaled pixels are copied
			// aside first.
			eim_ByteImage croppedL( resultL );
			eim_ToneDownBckSpp suppL;
			suppL.suppress( croppedL, epi_corners( epi_truncated( mvL ) ), resultL );
		}
	}
	// inImageL must not be used after this statement: when input and output share an id, the item
	// behind the reference is overwritten or replaced here.
	static_cast< eim_Image& >( dcrL.set( outImageIdE, eim_cid( eim_ByteImage_ID ) ) ) = resultL;

	ets_FloatRectObj roiObjL;
	roiObjL.rect = cL;
	// The stored region is in coordinates of the input image, which lets later steps relate the
	// crop to its source. Its id is fixed, so a further run replaces it.
	dcrL.set( epi_MAIN_ROI, roiObjL );

	if( outImageInfoIdE != epi_UNUSED )
	{
		eim_ImageInfo& outInfoL = static_cast< eim_ImageInfo& >( dcrL.set( outImageInfoIdE, eim_cid( eim_ImageInfo_ID ) ) );
		outInfoL = inInfoL;
		outInfoL.boundingBoxE = epi_mapRect( inInfoL.boundingBoxE, truncCL, widthE, heightE );
		// The output polygon was copied from the input one line earlier in the same block, so both
		// have the same number of points and share the index.
		for( int32 iL = 0; iL < outInfoL.boundingPolygonE.size(); iL++ )
			outInfoL.boundingPolygonE[ iL ] = epi_mapPoint( inInfoL.boundingPolygonE[ iL ], cL, widthE, heightE );
	}
	// The graph is optional: with an unused id on either side, or with no such item present, it is
	// passed over without an error. The same holds for the points below.
	if( outGraphIdE != epi_UNUSED && inGraphIdE != epi_UNUSED && dcrL.contains( inGraphIdE ) )
	{
		const ebs_Object& gL = dcrL.get( inGraphIdE );
		// Asks for exactly this class; an object of a derived class is refused as well.
		if( gL.classId().idE != egp_SpatialGraph_ID )
			throw ert_Error( "input graph '%s' of type '%s' is not a spatial graph", epi_name( inGraphIdE ), gL.classId().nameE );
		// Input and output ids are the same by default, so the source has to be a copy before the
		// output is filled.
		egp_SpatialGraph inGraphL( static_cast< const egp_SpatialGraph& >( gL ) );
		egp_SpatialGraph& outGraphL = static_cast< egp_SpatialGraph& >( dcrL.set( outGraphIdE, egp_cid( egp_SpatialGraph_ID ) ) );
		outGraphL.rescale( inGraphL, epi_truncated( cL ), widthE, heightE );
	}
	if( outPoiIdE != epi_UNUSED && inPoiIdE != epi_UNUSED && dcrL.contains( inPoiIdE ) )
	{
		ege_Cluster2D inPoiL;
		inPoiL = dcrL.get( inPoiIdE );
		ege_Cluster2D& outPoiL = static_cast< ege_Cluster2D& >( dcrL.set( outPoiIdE, ege_cid( ege_Cluster2D_ID ) ) );
		outPoiL.rescale( inPoiL, cL, float( widthE ), float( heightE ) );
	}
}

esm_OutStream& epi_CrpRszCnv::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	// The version number tells read() which fields to expect, so a field added here needs a higher
	// number and a matching condition there.
	ebs_writeVersion( outA, classId(), 203 );
	bool textL = outA.isText();
	epi_writeEnum( outA, "action type =           ", actionTypeE );
	epi_writeEnum( outA, "image section type =    ", sectionTypeE );
	if( textL ) outA.write( "group id mask =         " );
	groupMaskE.write( outA );
	if( textL ) outA.write( "\nsub bounding box:\n" );
	subBoxE.write( outA );
	if( textL ) outA.write( "\nwidth =              " );
	outA.write( widthE );
	if( textL ) outA.write( "\nheight =             " );
	outA.write( heightE );
	if( textL ) outA.write( "\nobject size ratio =  " );
	outA.write( objectSizeRatioE );
	if( textL ) outA.write( "\n" );
	epi_writeId( outA, "in image id =        ", inImageIdE );
	epi_writeId( outA, "in image info id =   ", inImageInfoIdE );
	epi_writeId( outA, "in graph id =        ", inGraphIdE );
	epi_writeId( outA, "in poi cluster id =  ", inPoiIdE );
	epi_writeId( outA, "out image id =       ", outImageIdE );
	epi_writeId( outA, "out image info id =  ", outImageInfoIdE );
	epi_writeId( outA, "out graph id =       ", outGraphIdE );
	epi_writeId( outA, "out poi cluster id = ", outPoiIdE );
	if( textL ) outA.write( "lock aspect ratio =  " );
	outA.write( lockAspectRatioE );
	if( textL ) outA.write( "\nsrc width =  " );
	outA.write( srcWidthE );
	if( textL ) outA.write( "\nsrc height = " );
	outA.write( srcHeightE );
	if( textL ) outA.write( "\ncrop only =          " );
	outA.write( cropOnlyE );
	if( textL ) outA.write( "\n" );
	epi_writeEndOf( outA, classId() );
	return outA;
}

// Accepts several stages of the format: the aspect lock exists from 201 on, the point ids and the
// crop flag from 202, the source size from 203. A 201 stream thus has the lock but neither point
// ids nor crop flag. The conditions stand at the places where write() puts the fields, which is
// not the order in which the versions added them.
esm_InStream& epi_CrpRszCnv::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	int32 versionL = ebs_version( inA, classId(), 203 );
	bool textL = inA.isText();
	epi_readEnum( inA, "action type =", actionTypeE );
	epi_readEnum( inA, "image section type =", sectionTypeE );
	if( textL ) inA.expect( "group id mask =" );
	groupMaskE.read( inA );
	if( textL ) inA.expect( "sub bounding box:" );
	subBoxE.read( inA );
	if( textL ) inA.expect( "width =" );
	inA.read( widthE );
	if( textL ) inA.expect( "height =" );
	inA.read( heightE );
	if( textL ) inA.expect( "object size ratio =" );
	inA.read( objectSizeRatioE );
	epi_readId( inA, "in image id =", inImageIdE );
	epi_readId( inA, "in image info id =", inImageInfoIdE );
	epi_readId( inA, "in graph id =", inGraphIdE );
	if( versionL > 201 ) epi_readId( inA, "in poi cluster id =", inPoiIdE );
	epi_readId( inA, "out image id =", outImageIdE );
	epi_readId( inA, "out image info id =", outImageInfoIdE );
	epi_readId( inA, "out graph id =", outGraphIdE );
	if( versionL > 201 ) epi_readId( inA, "out poi cluster id =", outPoiIdE );
	if( versionL > 200 )
	{
		if( textL ) inA.expect( "lock aspect ratio =" );
		inA.read( lockAspectRatioE );
	}
	else lockAspectRatioE = true;
	if( versionL > 202 )
	{
		if( textL ) inA.expect( "src width =" );
		inA.read( srcWidthE );
		if( textL ) inA.expect( "src height =" );
		inA.read( srcHeightE );
	}
	if( versionL > 201 )
	{
		if( textL ) inA.expect( "crop only =" );
		inA.read( cropOnlyE );
	}
	return inA;
}

// ---------------------------------------------------------------- geometric transform

namespace
{
	/** the transform that applies aA first, then bA */
	ets_Float3DAlt epi_then( const ets_Float3DAlt& aA, const ets_Float3DAlt& bA )
	{
		ets_Float3DAlt rL;
		// Inserting a into b gives B( Ax + a ) + b = ( BA )x + ( Ba + b ), hence the order of the
		// matrix product. In one dimension, 2x + 3 followed by 5x + 1 gives 10x + 16.
		rL.set( bA.mat * aA.vec + bA.vec, bA.mat * aA.mat );
		return rL;
	}

	egp_SpatialGraph epi_groupGraph( const egp_SpatialGraph& gA, ebs_BitField groupA )
	{
		// Keeps just the nodes of the chosen groups, so that source and reference are compared
		// over the same selection.
		egp_SpatialGraph subL;
		subL.subGraph( gA, gA.indexArr( groupA ), egp_NODE_INDEX, nullptr );
		return subL;
	}

	bool epi_isA( const ebs_Object& oA, const ebs_ClassId& cidA ) { return oA.isKindOf( cidA ); }
}

epi_AltCnv::epi_AltCnv()
	: srcRefObjIdE( epi_MAIN_SPATIAL_GRAPH ), groupBFE( 0xFFFFFFFFu ), altTypeE( ets_RIGID ), effAltIdE( epi_TEMP_ALT ), widthE( 128 ), heightE( 128 )
{
	processApprovedOnly( false );
}

const ebs_ClassId& epi_AltCnv::classId() const { return epi_classIdArrG[ epi_AltCnv_ID & 0xFFF ]; }

ebs_Object& epi_AltCnv::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& epi_AltCnv::operator=( const ebs_Object& objectA )", objectA, classId() );
	const epi_AltCnv& cL = static_cast< const epi_AltCnv& >( objectA );
	copy( cL );
	return assign( cL );
}

epi_AltCnv& epi_AltCnv::assign( const epi_AltCnv& cnvA )
{
	if( &cnvA == this ) return *this;
	srcRefObjIdE = cnvA.srcRefObjIdE;
	dstRefObjRefE = cnvA.dstRefObjRefE;
	groupBFE = cnvA.groupBFE;
	altTypeE = cnvA.altTypeE;
	preAltRefE = cnvA.preAltRefE;
	postAltRefE = cnvA.postAltRefE;
	effAltIdE = cnvA.effAltIdE;
	srcIdArrE = cnvA.srcIdArrE;
	dstIdArrE = cnvA.dstIdArrE;
	widthE = cnvA.widthE;
	heightE = cnvA.heightE;
	return *this;
}

void epi_AltCnv::loadFileRefs()
{
	dstRefObjRefE.loadFileRefs();
	// The object behind the reference may hold file references of its own, so they are loaded
	// after it. The null test covers a reference that yields no object.
	if( dstRefObjRefE.object() != nullptr ) dstRefObjRefE.object()->loadFileRefs();
	if( !preAltRefE.isEmpty() ) preAltRefE->loadFileRefs();
	if( !postAltRefE.isEmpty() ) postAltRefE->loadFileRefs();
}

// Drops the reference objects and the list of pairs. Ids, group mask, transform type and output
// size stay as they are.
void epi_AltCnv::clear()
{
	dstRefObjRefE = ebs_ObjectFRef();
	preAltRefE.release();
	postAltRefE.release();
	srcIdArrE.size( 0 );
	dstIdArrE.size( 0 );
}

// Appending to both lists together keeps them paired by index, which inProcess() and write()
// depend on.
void epi_AltCnv::addTransform( epi_DCRID srcA, epi_DCRID dstA )
{
	srcIdArrE.append( int32( srcA ) );
	dstIdArrE.append( int32( dstA ) );
}

// Computes the transform between a source item and the reference object. The class of the
// reference decides first, then that of the source. Graphs and point clusters are compared by
// their points where both sides have them; otherwise both sides are reduced to rectangles, for
// instance an image against the box of a graph. Pairs with no common form raise an error that
// names both classes.
ets_Float2DAlt epi_AltCnv::estimate( const ebs_Object& srcA, const ebs_Object& dstA ) const
{
	const ebs_ClassId& infoL = eim_cid( eim_ImageInfo_ID );
	const ebs_ClassId& imageL = eim_cid( eim_Image_ID );
	const ebs_ClassId& clusterL = ege_cid( ege_Cluster2D_ID );
	const ebs_ClassId& graphL = egp_cid( egp_SpatialGraph_ID );
	auto notComparableL = [ & ]() {
		throw ert_Error( "inProcess(): srcRefObjIdE '%s' refers to object '%s' which is not comparable to object of dstRefObjRefE '%s'",
		                 epi_name( srcRefObjIdE ), srcA.classId().nameE, dstA.classId().nameE );
	};
	// the rectangle a source offers when the reference is a rectangle
	auto srcRectL = [ & ]( bool graphOkA ) -> ets_FloatRect {
		// Image information offers its bounding box, while an image offers its full area starting
		// at (0, 0).
		if( epi_isA( srcA, infoL ) ) return static_cast< const eim_ImageInfo& >( srcA ).boundingBoxE;
		if( epi_isA( srcA, imageL ) )
		{
			const eim_Image& iL = static_cast< const eim_Image& >( srcA );
			return ets_FloatRect( 0.0f, 0.0f, float( iL.width() ), float( iL.height() ) );
		}
		if( graphOkA && epi_isA( srcA, graphL ) ) return static_cast< const egp_SpatialGraph& >( srcA ).boundingBox( groupBFE );
		notComparableL();
		// The call above throws, so this return just gives the lambda a value on that path.
		return ets_FloatRect();
	};
	if( epi_isA( dstA, ets_classIdArrG[ ets_FloatRect_ID & 0xFFF ] ) )
	{
		ets_FloatRect dL( static_cast< const ets_FloatRect& >( dstA ) );
		if( epi_isA( srcA, clusterL ) ) return static_cast< const ege_Cluster2D& >( srcA ).boundingBox().alt( dL, altTypeE );
		return srcRectL( true ).alt( dL, altTypeE );
	}
	if( epi_isA( dstA, graphL ) )
	{
		// The group mask is applied once, here. The calls on the reduced graph therefore use a
		// mask with all bits set.
		egp_SpatialGraph dL = epi_groupGraph( static_cast< const egp_SpatialGraph& >( dstA ), groupBFE );
		if( epi_isA( srcA, graphL ) ) return egp_alt( epi_groupGraph( static_cast< const egp_SpatialGraph& >( srcA ), groupBFE ), dL, altTypeE );
		if( epi_isA( srcA, clusterL ) ) return static_cast< const ege_Cluster2D& >( srcA ).alt( dL.cluster2D( 0xFFFFFFFFu ), altTypeE );
		return srcRectL( false ).alt( dL.boundingBox( 0xFFFFFFFFu ), altTypeE );
	}
	if( epi_isA( dstA, clusterL ) )
	{
		const ege_Cluster2D& dL = static_cast< const ege_Cluster2D& >( dstA );
		if( epi_isA( srcA, clusterL ) ) return static_cast< const ege_Cluster2D& >( srcA ).alt( dL, altTypeE );
		if( epi_isA( srcA, graphL ) )
			return epi_groupGraph( static_cast< const egp_SpatialGraph& >( srcA ), groupBFE ).cluster2D( 0xFFFFFFFFu ).alt( dL, altTypeE );
		return srcRectL( false ).alt( dL.boundingBox(), altTypeE );
	}
	throw ert_Error( "inProcess(): dstRefObjRefE references unhandled object '%s'", dstA.classId().nameE );
}

// Builds one transform and applies it to the listed items, so that image, graph, points and
// information stay aligned with each other. The estimate needs a source item and a reference
// object; if either is absent the identity takes its place, and the pre and post transforms still
// count.
void epi_AltCnv::inProcess() const
{
	epi_CommonDCR& dcrL = commonDCR();
	ets_Float3DAlt effL;
	effL.toIdentity();
	if( dcrL.contains( srcRefObjIdE ) && !dstRefObjRefE.isEmpty() )
	{
		const ebs_Object* dstL = dstRefObjRefE.object();
		if( dstL != nullptr ) effL = ets_Float3DAlt( estimate( dcrL.get( srcRefObjIdE ), *dstL ) );
	}
	// The order is pre, estimate, post. With a pre scale of 2, an estimated shift of 10 and a post
	// scale of 3, the value 1 becomes 2, then 12, then 36. Swapping the arguments of epi_then()
	// would reverse this.
	if( !preAltRefE.isEmpty() ) effL = epi_then( static_cast< const ets_Float3DAlt& >( preAltRefE.object( ets_classIdArrG[ ets_Float3DAlt_ID & 0xFFF ] ) ), effL );
	if( !postAltRefE.isEmpty() ) effL = epi_then( effL, static_cast< const ets_Float3DAlt& >( postAltRefE.object( ets_classIdArrG[ ets_Float3DAlt_ID & 0xFFF ] ) ) );
	if( effAltIdE != epi_UNUSED ) dcrL.set( effAltIdE, effL );

	// Images, clusters and boxes use the flat form of the transform; graphs get the full
	// three-dimensional one.
	ets_Float2DAlt alt2L( effL );
	egp_SpatialGraph* lastGraphL = nullptr;
	eim_ImageInfo* lastInfoL = nullptr;
	// The pairs run in list order, so a later pair can take the result of an earlier one. Listed
	// sources that are absent are skipped.
	for( int32 iL = 0; iL < srcIdArrE.size() && iL < dstIdArrE.size(); iL++ )
	{
		uint32 fL = uint32( srcIdArrE[ iL ] ), tL = uint32( dstIdArrE[ iL ] );
		if( !dcrL.contains( fL ) ) continue;
		const ebs_Object& oL = dcrL.get( fL );
		if( epi_isA( oL, eim_cid( eim_Image_ID ) ) )
		{
			// The clone keeps the source alive and unchanged, because the target may be the same
			// item. Its class also creates the target, so an image keeps its type.
			ebs_ObjectPtr srcL = oL.clone();
			eim_Image& dstImageL = static_cast< eim_Image& >( dcrL.set( tL, srcL->classId() ) );
			dstImageL.warp( static_cast< const eim_Image& >( *srcL ), alt2L, widthE, heightE );
		}
		else if( epi_isA( oL, egp_cid( egp_SpatialGraph_ID ) ) )
		{
			egp_SpatialGraph srcL( static_cast< const egp_SpatialGraph& >( oL ) );
			egp_SpatialGraph& dstGraphL = static_cast< egp_SpatialGraph& >( dcrL.set( tL, oL.classId() ) );
			dstGraphL.transform( effL, srcL, 0xFFFFFFFFu );
			lastGraphL = &dstGraphL;
		}
		else if( epi_isA( oL, ege_cid( ege_Cluster2D_ID ) ) )
		{
			ege_Cluster2D srcL( static_cast< const ege_Cluster2D& >( oL ) );
			ege_Cluster2D& dstClusterL = static_cast< ege_Cluster2D& >( dcrL.set( tL, oL.classId() ) );
			dstClusterL = srcL;
			dstClusterL.map( alt2L );
		}
		else if( epi_isA( oL, eim_cid( eim_ImageInfo_ID ) ) )
		{
			eim_ImageInfo srcL( static_cast< const eim_ImageInfo& >( oL ) );
			eim_ImageInfo& dstInfoL = static_cast< eim_ImageInfo& >( dcrL.set( tL, oL.classId() ) );
			dstInfoL = srcL;
			dstInfoL.boundingBoxE = ets_FloatRect( alt2L * srcL.boundingBoxE.vecMin, alt2L * srcL.boundingBoxE.vecMax );
			// The points are read from the copy and not from the target, although both have the
			// same count.
			for( int32 kL = 0; kL < dstInfoL.boundingPolygonE.size(); kL++ ) dstInfoL.boundingPolygonE[ kL ] = alt2L * srcL.boundingPolygonE[ kL ];
			lastInfoL = &dstInfoL;
		}
		else throw ert_Error( "inProcess(): object of id '%s' is '%s' and cannot be converted", epi_name( epi_DCRID( fL ) ), oL.classId().nameE );
	}
	// When a graph was transformed as well, its own box and hull replace the mapped ones, since
	// they enclose the nodes after a rotation too. If several items of a kind are listed, the last
	// graph and the last information are the pair used.
	if( lastInfoL != nullptr && lastGraphL != nullptr )
	{
		lastInfoL->boundingBoxE = lastGraphL->boundingBox( 0xFFFFFFFFu );
		lastInfoL->boundingPolygonE = lastGraphL->convexHull();
	}
}

esm_OutStream& epi_AltCnv::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	epi_writeId( outA, "src ref obj id =     ", srcRefObjIdE );
	if( textL ) outA.write( "dst ref obj ref =    " );
	dstRefObjRefE.write( outA );
	if( textL ) outA.write( "\ngroup bf =           " );
	groupBFE.write( outA );
	if( textL ) outA.write( "\n" );
	epi_writeEnum( outA, "alt type =           ", altTypeE );
	if( textL ) outA.write( "pre alt ref =        " );
	preAltRefE.write( outA );
	if( textL ) outA.write( "\npost alt ref =       " );
	postAltRefE.write( outA );
	if( textL ) outA.write( "\n" );
	epi_writeId( outA, "eff alt id =         ", effAltIdE );
	// Text form joins source and target as "A to B" on one line, while binary form writes two
	// separate arrays. read() therefore rebuilds the pairs with addTransform() in one case and
	// compares the array lengths in the other.
	if( textL )
	{
		outA.write( "transform following objects:\n" );
		for( int32 iL = 0; iL < srcIdArrE.size(); iL++ )
		{
			outA.write( epi_name( epi_DCRID( uint32( srcIdArrE[ iL ] ) ) ) );
			outA.write( " to " );
			outA.write( epi_name( epi_DCRID( uint32( dstIdArrE[ iL ] ) ) ) );
			outA.write( "\n" );
		}
		outA.write( "end_of_list\nwidth =           " );
	}
	else
	{
		srcIdArrE.write( outA );
		dstIdArrE.write( outA );
	}
	outA.write( widthE );
	if( textL ) outA.write( "\nheight =          " );
	outA.write( heightE );
	if( textL ) outA.write( "\n" );
	epi_writeEndOf( outA, classId() );
	return outA;
}

esm_InStream& epi_AltCnv::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	epi_readId( inA, "src ref obj id =", srcRefObjIdE );
	if( textL ) inA.expect( "dst ref obj ref =" );
	dstRefObjRefE.read( inA );
	if( textL ) inA.expect( "group bf =" );
	groupBFE.read( inA );
	epi_readEnum( inA, "alt type =", altTypeE );
	if( textL ) inA.expect( "pre alt ref =" );
	preAltRefE.read( inA );
	if( textL ) inA.expect( "post alt ref =" );
	postAltRefE.read( inA );
	epi_readId( inA, "eff alt id =", effAltIdE );
	if( textL )
	{
		inA.expect( "transform following objects:" );
		for( ;; )
		{
			inA.skipWhiteAndComments();
			// The end mark has to be tested before a token is read, or it would be taken for the
			// name of a source.
			if( inA.isNext( "end_of_list" ) ) break;
			ebs_String fromL, toL;
			fromL.readToken( inA );
			inA.expect( "to" );
			toL.readToken( inA );
			addTransform( epi_dcrId( fromL.cStr() ), epi_dcrId( toL.cStr() ) );
		}
		inA.expect( "end_of_list" );
		inA.expect( "width =" );
	}
	else
	{
		srcIdArrE.read( inA );
		dstIdArrE.read( inA );
		// the two lists pair up entry by entry
		if( srcIdArrE.size() != dstIdArrE.size() )
			inA.error( "esm_InStream& epi_AltCnv::read( esm_InStream& inA ): %i source ids but %i target ids", srcIdArrE.size(), dstIdArrE.size() );
	}
	inA.read( widthE );
	if( textL ) inA.expect( "height =" );
	inA.read( heightE );
	return inA;
}

// ---------------------------------------------------------------- graph layout

namespace
{
	// the reference's spatial graph (loaded on demand), with the converter's errors
	const egp_SpatialGraph& epi_layoutGraph( const ebs_ObjectFRef& refA, const char* accessErrorA, const char* classErrorA )
	{
		// A reference that cannot be reached and one that yields no object give the same message.
		// classErrorA is itself used as the format and needs exactly one '%s' for the class name;
		// accessErrorA is printed as plain text.
		if( !refA.isAccessible() ) throw ert_Error( "%s", accessErrorA );
		const ebs_Object* oL = refA.object();
		if( oL == nullptr ) throw ert_Error( "%s", accessErrorA );
		if( oL->classId().idE != egp_SpatialGraph_ID ) throw ert_Error( classErrorA, oL->classId().nameE );
		return static_cast< const egp_SpatialGraph& >( *oL );
	}
}

epi_SpcGrpCnv::epi_SpcGrpCnv() : inGraphIdE( epi_MAIN_SPATIAL_GRAPH ), outGraphIdE( epi_MAIN_SPATIAL_GRAPH ), outImageInfoIdE( epi_MAIN_IMAGE_INFO )
{
	processApprovedOnly( false );
}

const ebs_ClassId& epi_SpcGrpCnv::classId() const { return epi_classIdArrG[ epi_SpcGrpCnv_ID & 0xFFF ]; }

ebs_Object& epi_SpcGrpCnv::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& epi_SpcGrpCnv::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const epi_SpcGrpCnv& cL = static_cast< const epi_SpcGrpCnv& >( objectA );
	copy( cL );
	return assign( cL );
}

epi_SpcGrpCnv& epi_SpcGrpCnv::assign( const epi_SpcGrpCnv& cnvA )
{
	if( &cnvA == this ) return *this;
	inGraphIdE = cnvA.inGraphIdE;
	outGraphIdE = cnvA.outGraphIdE;
	outImageInfoIdE = cnvA.outImageInfoIdE;
	inRefGraphE = cnvA.inRefGraphE;
	outGraphE = cnvA.outGraphE;
	return *this;
}

void epi_SpcGrpCnv::loadFileRefs()
{
	inRefGraphE.loadFileRefs();
	outGraphE.loadFileRefs();
}

// Lays out the input graph anew with the help of two configured graphs, a layout and a reference,
// and updates the image information to match. Both are fetched and checked before the output is
// made present, so a missing or unsuitable one leaves the carrier as it was.
void epi_SpcGrpCnv::inProcess() const
{
	epi_CommonDCR& dcrL = commonDCR();
	epi_requireItem( dcrL, inGraphIdE, "void epi_SpcGrpCnv::inProcess() const: input graph '%s' not found in data carrier" );
	const egp_SpatialGraph& layoutL = epi_layoutGraph( outGraphE, "void epi_SpcGrpCnv::inProcess() const: cannot access output graph",
	                                                   "void epi_SpcGrpCnv::inProcess() const: output graph ( type '%s' ) has to be a spatial graph" );
	const egp_SpatialGraph& refL = epi_layoutGraph( inRefGraphE, "void epi_SpcGrpCnv::inProcess() const: cannot access input reference graph",
	                                                "void epi_SpcGrpCnv::inProcess() const: input reference graph ( type '%s' ) has to be a spatial graph" );
	// Taken by value, because input and output are the same item by default and warpSimilarXY()
	// reads this graph while it fills the output.
	egp_SpatialGraph graphL( dcrL.spatialGraph( inGraphIdE ) );
	egp_SpatialGraph& outL = static_cast< egp_SpatialGraph& >( dcrL.set( outGraphIdE, egp_cid( egp_SpatialGraph_ID ) ) );
	ets_Float3DMat principalL = graphL.principalMatE;
	outL.warpSimilarXY( layoutL, refL, graphL, 0xFFFFFFFFu );
	// The principal matrix of the input is put back after the warp, so the output keeps it
	// whatever the warp leaves there.
	outL.principalMatE = principalL;
	// The image information is optional and is not created here. It is changed in place, so fields
	// other than the box and the polygon keep their values.
	if( dcrL.contains( outImageInfoIdE ) )
	{
		eim_ImageInfo& infoL = dcrL.imageInfo( outImageInfoIdE );
		infoL.boundingBoxE = outL.boundingBox( 0xFFFFFFFFu );
		infoL.boundingPolygonE = outL.convexHull();
	}
}

esm_OutStream& epi_SpcGrpCnv::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	ebs_writeVersion( outA, classId(), 201 );
	epi_writeId( outA, "in spatial graph id =   ", inGraphIdE );
	epi_writeId( outA, "out spatial graph id =  ", outGraphIdE );
	epi_writeId( outA, "out image info id =     ", outImageInfoIdE );
	if( outA.isText() ) outA.write( "input reference graph = " );
	inRefGraphE.write( outA );
	if( outA.isText() ) outA.write( "\noutput graph =          " );
	outGraphE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	epi_writeEndOf( outA, classId() );
	return outA;
}

esm_InStream& epi_SpcGrpCnv::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	int32 versionL = ebs_version( inA, classId(), 201 );
	epi_readId( inA, "in spatial graph id =", inGraphIdE );
	epi_readId( inA, "out spatial graph id =", outGraphIdE );
	epi_readId( inA, "out image info id =", outImageInfoIdE );
	// From version 201 on both graphs are stored as references. Older data uses other labels,
	// without the equals sign, and goes through the references' file pointers; the order,
	// reference graph before output graph, is the same in both forms.
	if( versionL > 200 )
	{
		if( inA.isText() ) inA.expect( "input reference graph =" );
		inRefGraphE.read( inA );
		if( inA.isText() ) inA.expect( "output graph =" );
		outGraphE.read( inA );
	}
	else
	{
		// older data: the data-or-file form
		if( inA.isText() ) inA.expect( "input reference graph" );
		ebs_readDataOrFile( inA, inRefGraphE.filePtr() );
		if( inA.isText() ) inA.expect( "output graph" );
		ebs_readDataOrFile( inA, outGraphE.filePtr() );
	}
	return inA;
}
