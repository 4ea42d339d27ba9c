#include "vde_DetInfo.h"

#include <cfloat>
#include <cmath>

#include "ebs_Sort.h"
#include "egp_SpatialGraph.h"
#include "ebs_ArrayForms.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Init.h"

namespace
{
	const ebs_ClassId& cidL( uint32 idA ) { return vde_classIdArrG[ idA & 0xFFF ]; }

	/** the window of entry iA of parallel (x, y, scale) vectors */
	ets_FloatRect windowOf( const ets_Float3DVec& ulsA, int32 widthA, int32 heightA )
	{
		return ets_FloatRect( ulsA.x, ulsA.y, ulsA.x + float( widthA ) * ulsA.z, ulsA.y + float( heightA ) * ulsA.z );
	}

	float areaOf( const ets_FloatRect& rA ) { return ( rA.vecMax.x - rA.vecMin.x ) * ( rA.vecMax.y - rA.vecMin.y ); }

	/** position of the first strongest activation in [fromA, toA) */
	template< class ActF > int32 bestIndex( int32 fromA, int32 toA, ActF actA )
	{
		float bestL = -FLT_MAX;
		int32 indexL = fromA;
		for( int32 iL = fromA; iL < toA; iL++ )
		{
			if( actA( iL ) > bestL )
			{
				bestL = actA( iL );
				indexL = iL;
			}
		}
		return indexL;
	}
}

bool vde_overlap( const ets_FloatRect& aA, const ets_FloatRect& bA, float thrA )
{
	float iL = areaOf( aA.intersection( bA ) );
	float minL = std::min( areaOf( aA ), areaOf( bA ) );
	return iL > thrA * minL;
}

// ---------------------------------------------------------------- vde_DetInfo

vde_DetInfo& vde_DetInfo::operator=( const vde_DetInfo& infoA )
{
	uls = infoA.uls;
	tilt = infoA.tilt;
	pan = infoA.pan;
	roll = infoA.roll;
	act = infoA.act;
	gdx = infoA.gdx;
	hit = infoA.hit;
	return *this;
}

ebs_Object& vde_DetInfo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_DetInfo::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_DetInfo& >( objectA ) );
}

const ebs_ClassId& vde_DetInfo::classId() const { return cidL( vde_DetInfo_ID ); }

ets_FloatRect vde_DetInfo::window( int32 widthA, int32 heightA ) const { return windowOf( uls, widthA, heightA ); }

esm_OutStream& vde_DetInfo::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "uls =  " );
	uls.write( outA );
	if( tL ) outA.write( "\ntilt = " );
	outA.write( tilt );
	if( tL ) outA.write( "\npan =  " );
	outA.write( pan );
	if( tL ) outA.write( "\nroll = " );
	outA.write( roll );
	if( tL ) outA.write( "\nact =  " );
	outA.write( act );
	if( tL ) outA.write( "\ngdx =  " );
	outA.write( gdx );
	if( tL ) outA.write( "\nhit =  " );
	outA.write( hit );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_DetInfo::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	bool tL = inA.isText();
	if( tL ) inA.expect( "uls =" );
	uls.read( inA );
	if( tL ) inA.expect( "tilt =" );
	inA.read( tilt );
	if( tL ) inA.expect( "pan =" );
	inA.read( pan );
	if( tL ) inA.expect( "roll =" );
	inA.read( roll );
	if( tL ) inA.expect( "act =" );
	inA.read( act );
	if( tL ) inA.expect( "gdx =" );
	inA.read( gdx );
	if( tL ) inA.expect( "hit =" );
	inA.read( hit );
	return inA;
}

// ---------------------------------------------------------------- vde_DetInfoArr

ebs_Object& vde_DetInfoArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_DetInfoArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_DetInfoArr& >( objectA ) );
}

const ebs_ClassId& vde_DetInfoArr::classId() const { return cidL( vde_DetInfoArr_ID ); }

esm_OutStream& vde_DetInfoArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	ebs_writeLines( *this, outA );
	return outA;
}

esm_InStream& vde_DetInfoArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "size =" );
	// a detection takes at least its header, version and seven values
	ebs_readElements( *this, inA, inA.isText() ? 40 : 34, "esm_InStream& vde_DetInfoArr::read( esm_InStream& inA )" );
	return inA;
}

void vde_DetInfoArr::append( const vde_DetInfo& infoA )
{
	if( sizeE == allocatedSizeE && !exactFitE )
	{
		vde_DetInfo copyL( infoA ); // infoA may live in this array
		int32 oldL = sizeE;
		ArrT::size( std::max( 1, 2 * sizeE ), true );
		sizeE = oldL + 1;
		dataE[ oldL ] = copyL;
		return;
	}
	vde_DetInfo copyL( infoA );
	ArrT::size( sizeE + 1, true );
	dataE[ sizeE - 1 ] = copyL;
}

ebs_IntArr vde_DetInfoArr::sortedIndexArr( int32 orderA ) const
{
	ebs_IntArr indexL;
	indexL.size( sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) indexL[ iL ] = iL;
	if( orderA != 0 && orderA != 1 ) return indexL;
	ebs_FloatArr actL;
	actL.size( sizeE );
	for( int32 iL = 0; iL < sizeE; iL++ ) actL[ iL ] = dataE[ iL ].act;
	if( orderA == 0 ) ebs_heapSortAscend( actL, indexL, 0, sizeE - 1 );
	else ebs_heapSortDescend( actL, indexL, 0, sizeE - 1 );
	return indexL;
}

int32 vde_DetInfoArr::overlapGroups( float overlapThrA, int32 widthA, int32 heightA, ebs_IntArr& indexArrA, ebs_IntArr& countArrA ) const
{
	int32 nL = sizeE;
	indexArrA.size( nL );
	countArrA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		indexArrA[ iL ] = iL;
		countArrA[ iL ] = 1;
	}
	if( nL <= 1 ) return nL;
	int32 startL = 0;
	int32 groupsL = 0;
	while( startL < nL )
	{
		int32 bestL = bestIndex( startL, nL, [ & ]( int32 iA ) { return dataE[ indexArrA[ iA ] ].act; } );
		std::swap( indexArrA[ bestL ], indexArrA[ startL ] );
		ets_FloatRect topL = dataE[ indexArrA[ startL ] ].window( widthA, heightA );
		int32 countL = 1;
		startL++;
		for( int32 jL = startL; jL < nL; jL++ )
		{
			if( vde_overlap( dataE[ indexArrA[ jL ] ].window( widthA, heightA ), topL, overlapThrA ) )
			{
				std::swap( indexArrA[ jL ], indexArrA[ startL ] );
				countL++;
				startL++;
			}
		}
		countArrA[ groupsL++ ] = countL;
	}
	countArrA.size( groupsL );
	return groupsL;
}

int32 vde_DetInfoArr::removeLowHits( int32 minHitsA )
{
	int32 keptL = 0;
	for( int32 iL = 0; iL < sizeE; iL++ )
	{
		if( dataE[ iL ].hit < minHitsA ) continue;
		if( keptL != iL ) dataE[ keptL ] = dataE[ iL ];
		keptL++;
	}
	ArrT::size( keptL, true );
	return keptL;
}

int32 vde_DetInfoArr::suppress( float overlapThrA, int32 widthA, int32 heightA, bool poseA )
{
	if( overlapThrA >= 1.0f ) return sizeE;
	int32 countL = sizeE;
	for( int32 kL = 0; countL - kL > 1; kL++ )
	{
		int32 bestL = bestIndex( kL, countL, [ & ]( int32 iA ) { return dataE[ iA ].act; } );
		if( bestL != kL ) std::swap( dataE[ bestL ], dataE[ kL ] );
		vde_DetInfo& topL = dataE[ kL ];
		ets_FloatRect winL = topL.window( widthA, heightA );
		for( int32 jL = countL - 1; jL > kL; jL-- )
		{
			const vde_DetInfo& dL = dataE[ jL ];
			if( !vde_overlap( dL.window( widthA, heightA ), winL, overlapThrA ) ) continue;
			if( poseA && ( dL.pan != topL.pan || dL.tilt != topL.tilt ) ) continue;
			countL--;
			if( dL.gdx == topL.gdx && dL.roll == topL.roll ) topL.hit += dL.hit;
			dataE[ jL ] = dataE[ countL ];
		}
	}
	ArrT::size( countL, true );
	return countL;
}

int32 vde_DetInfoArr::suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA )
{
	return suppress( overlapThrA, widthA, heightA, false );
}

int32 vde_DetInfoArr::suppressPoseOverlaps( float overlapThrA, int32 widthA, int32 heightA )
{
	return suppress( overlapThrA, widthA, heightA, true );
}

// ---------------------------------------------------------------- parallel-array suppression

namespace
{
	int32 suppressParallel( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA,
	                        ebs_FloatArr* extraArrA )
	{
		const char* sigL = "int32 vde_suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA )";
		if( ulsArrA.size() != actArrA.size() || ( extraArrA != nullptr && extraArrA->size() != actArrA.size() ) )
			throw ert_Error( "%s:\narrays of different size", sigL );
		if( overlapThrA >= 1.0f ) return actArrA.size();
		int32 countL = actArrA.size();
		auto moveL = [ & ]( int32 toA, int32 fromA, bool swapA )
		{
			if( swapA )
			{
				std::swap( ulsArrA[ toA ], ulsArrA[ fromA ] );
				std::swap( actArrA[ toA ], actArrA[ fromA ] );
				if( extraArrA != nullptr ) std::swap( ( *extraArrA )[ toA ], ( *extraArrA )[ fromA ] );
				return;
			}
			ulsArrA[ toA ] = ulsArrA[ fromA ];
			actArrA[ toA ] = actArrA[ fromA ];
			if( extraArrA != nullptr ) ( *extraArrA )[ toA ] = ( *extraArrA )[ fromA ];
		};
		for( int32 kL = 0; countL - kL > 1; kL++ )
		{
			int32 bestL = bestIndex( kL, countL, [ & ]( int32 iA ) { return actArrA[ iA ]; } );
			if( bestL != kL ) moveL( kL, bestL, true );
			ets_FloatRect winL = windowOf( ulsArrA[ kL ], widthA, heightA );
			for( int32 jL = countL - 1; jL > kL; jL-- )
			{
				if( !vde_overlap( windowOf( ulsArrA[ jL ], widthA, heightA ), winL, overlapThrA ) ) continue;
				countL--;
				moveL( jL, countL, false );
			}
		}
		ulsArrA.size( countL, true );
		actArrA.size( countL, true );
		if( extraArrA != nullptr ) extraArrA->size( countL, true );
		return countL;
	}
}

int32 vde_suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA )
{
	return suppressParallel( overlapThrA, widthA, heightA, ulsArrA, actArrA, nullptr );
}

int32 vde_suppressOverlaps( float overlapThrA, int32 widthA, int32 heightA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA,
                            ebs_FloatArr& extraArrA )
{
	return suppressParallel( overlapThrA, widthA, heightA, ulsArrA, actArrA, &extraArrA );
}

// ---------------------------------------------------------------- vde_BoxParam

vde_BoxParam& vde_BoxParam::operator=( const vde_BoxParam& paramA )
{
	aspectRatio = paramA.aspectRatio;
	scale = paramA.scale;
	offset = paramA.offset;
	poseOffset = paramA.poseOffset;
	return *this;
}

ebs_Object& vde_BoxParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_BoxParam::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_BoxParam& >( objectA ) );
}

const ebs_ClassId& vde_BoxParam::classId() const { return cidL( vde_BoxParam_ID ); }

esm_OutStream& vde_BoxParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "aspect ratio = " );
	outA.write( aspectRatio );
	if( tL ) outA.write( "\nscale =        " );
	outA.write( scale );
	if( tL ) outA.write( "\noffset =       " );
	offset.write( outA );
	if( tL ) outA.write( "\npose offset =  " );
	poseOffset.write( outA );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_BoxParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101, true );
	if( inA.isText() )
	{
		bool braceL = inA.tryRead( "{" );
		inA.expect( "aspect ratio =" );
		inA.read( aspectRatio );
		inA.expect( "scale =" );
		inA.read( scale );
		inA.expect( "offset =" );
		offset.read( inA );
		if( inA.tryRead( "pose offset =" ) ) poseOffset.read( inA );
		if( braceL ) inA.expect( "}" );
		return inA;
	}
	inA.read( aspectRatio );
	inA.read( scale );
	offset.read( inA );
	if( versionL >= 101 ) poseOffset.read( inA );
	return inA;
}

ets_FloatRect vde_BoxParam::box( const egp_SpatialGraph& graphA ) const
{
	int32 nL = graphA.nodeCount();
	if( nL == 0 ) return ets_FloatRect( 0.0f, 0.0f, 0.0f, 0.0f );
	ets_Float3DVec cL;
	for( int32 iL = 0; iL < nL; iL++ ) cL += graphA.node( iL ).posE;
	cL *= 1.0f / float( nL );
	float sumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		ets_Float3DVec dL = graphA.node( iL ).posE - cL;
		sumL += dL * dL;
	}
	float rL = std::sqrt( sumL / float( nL ) );
	float sL = rL * scale;
	float wL = sL * aspectRatio;
	float hL = sL / aspectRatio;
	cL.x += sL * offset.x;
	cL.y += sL * offset.y;
	ets_Float3DVec vL = graphA.principalMatE * poseOffset;
	cL.x += sL * vL.x;
	cL.y += sL * vL.y;
	return ets_FloatRect( cL.x - wL * 0.5f, cL.y - hL * 0.5f, cL.x + wL * 0.5f, cL.y + hL * 0.5f );
}
