#include "vin_Net.h"

#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_RecordFields.h"
#include "vin_Init.h"

// ---------------------------------------------------------------- vin_fermi

namespace
{
	struct FermiTable
	{
		float yE[ 41 ];
		float sE[ 40 ];
		FermiTable()
		{
			for( int32 kL = 0; kL <= 40; kL++ ) yE[ kL ] = float( 1.0 / ( 1.0 + std::exp( -( -10.0 + 0.5 * kL ) ) ) );
			for( int32 kL = 0; kL < 40; kL++ ) sE[ kL ] = ( yE[ kL + 1 ] - yE[ kL ] ) / 0.5f;
		}
	};
	const FermiTable fermiTableG;
}

float vin_fermi( float xA )
{
	const float kfL = std::nearbyint( 2.0f * xA - 0.49999f ) + 20.0f;
	if( !( kfL >= 0.0f && kfL <= 39.0f ) ) return xA < 0.0f ? 1e-5f : 0.99999f;
	const int32 kL = int32( kfL );
	const float xkL = -10.0f + 0.5f * float( kL );
	if( ( kL & 1 ) == 0 ) return fermiTableG.yE[ kL ] + ( xA - xkL ) * fermiTableG.sE[ kL ];
	return float( double( fermiTableG.yE[ kL ] ) + ( double( xA ) - double( xkL ) ) * double( fermiTableG.sE[ kL ] ) );
}

// ---------------------------------------------------------------- vin_Net

const ebs_ClassId& vin_Net::classId() const { return vin_classId( vin_Net_ID ); }

ebs_Object& vin_Net::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vin_Net::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

bool vin_Net::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( classId() ); }

const ets_VectorMap& vin_Net::map( const ets_FloatVec& inVecA, ets_FloatVec& outVecA ) const
{
	vin_Image fL;
	fL.refFromVec( fArea().w, fArea().h, inVecA );
	vin_Image rL( rArea(), 0.0f );
	fwdMap( vin_Offset( 0, 0 ), vin_Offset( 0, 0 ), fL, rL );
	rL.toVec( outVecA );
	return *this;
}

float vin_Net::fwdValue( const vin_Image& fImgA ) const
{
	vin_Image rL( rArea(), 0.0f );
	fwdMap( vin_Offset( 0, 0 ), vin_Offset( 0, 0 ), fImgA, rL );
	return rL.size() > 0 ? rL.data()[ 0 ] : 0.0f;
}

void vin_Net::fwdMap( const vin_Image& fImgA, vin_Image& rImgA ) const { fwdMap( vin_Offset( 0, 0 ), vin_Offset( 0, 0 ), fImgA, rImgA ); }

ebs_ObjectRef vin_Net::convertToInt8() const
{
	throw ert_Error( "%s:\nfunction is not available in %s", "ebs_ObjectRef vin_Net::convertToInt8() const", classId().nameE );
}

// ---------------------------------------------------------------- vin_Int8Net

const ebs_ClassId& vin_Int8Net::classId() const { return vin_classId( vin_Int8Net_ID ); }

ebs_Object& vin_Int8Net::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vin_Int8Net::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

bool vin_Int8Net::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vin_classId( vin_Int8Net_ID ) ); }

void vin_Int8Net::fwdMap( const vin_Offset&, const vin_Offset&, const vin_Int8Image&, vin_Int8Image&, ebs_ObjectStack& ) const
{
	throw ert_Error( "%s:Function is not available in %s\n",
	                 "void vin_Int8Net::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const",
	                 classId().nameE );
}

void vin_Int8Net::fwdMap( const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const
{
	fwdMap( vin_Offset( 0, 0 ), vin_Offset( 0, 0 ), fImgA, rImgA, stackA );
}

float vin_Int8Net::fwdValue( const vin_Int8Image& fImgA ) const
{
	ebs_ObjectStack stackL;
	vin_Int8Image rL;
	rL.size( rArea().w, rArea().h, 0, 0 );
	fwdMap( vin_Offset( 0, 0 ), vin_Offset( 0, 0 ), fImgA, rL, stackL );
	if( rL.size() == 0 ) return 0.0f;
	// q * 1/2^-exp in single precision
	const float fL = rL.expE <= 0 ? 1.0f / float( std::ldexp( 1.0, -rL.expE ) ) : float( std::ldexp( 1.0, rL.expE ) );
	return float( rL.at( 0, 0 ) ) * fL;
}

// ---------------------------------------------------------------- stacks

namespace
{
	void sizeWork( vin_Image& imageA, const vin_ImageSize& sizeA ) { imageA.size( sizeA.w, sizeA.h, 0.0f ); }
	void sizeWork( vin_Int8Image& imageA, const vin_ImageSize& sizeA ) { imageA.size( sizeA.w, sizeA.h ); }

	/** the layers in order: the first sees the front offset, the last the rear offset, the others (0, 0);
	 *  workA() hands out the two work images, callA runs one layer */
	template< class Net, class Img, class Work, class Call >
	void runLayers( const ebs_ObjectArr& layersA, const vin_Offset& fOffA, const vin_Offset& rOffA, const Img& fImgA, Img& rImgA, Work workA, Call callA )
	{
		const int32 nL = layersA.size();
		auto layerL = [ & ]( int32 iA ) -> const Net& { return static_cast< const Net& >( layersA.object( iA ) ); };
		if( nL == 0 ) return;
		if( nL == 1 )
		{
			callA( layerL( 0 ), fOffA, rOffA, fImgA, rImgA );
			return;
		}
		const vin_Offset zeroL( 0, 0 );
		Img* aL = nullptr;
		Img* bL = nullptr;
		workA( aL, bL );
		sizeWork( *bL, layerL( 0 ).rArea() );
		callA( layerL( 0 ), fOffA, zeroL, fImgA, *bL );
		for( int32 iL = 1; iL < nL - 1; iL++ )
		{
			*aL = *bL;
			sizeWork( *bL, layerL( iL ).rArea() );
			callA( layerL( iL ), zeroL, zeroL, *aL, *bL );
		}
		callA( layerL( nL - 1 ), zeroL, rOffA, *bL, rImgA );
	}

}

void vin_writeStack( esm_OutStream& outA, const ebs_Object& stackA, const ebs_ObjectArr& layersA )
{
	stackA.ebs_Object::write( outA );
	ebs_writeVersion( outA, stackA.classId(), 100, true );
	if( !outA.isText() )
	{
		layersA.write( outA );
		return;
	}
	outA.write( "{\n" );
	outA.incIndent();
	outA.write( "layer arr = " );
	layersA.write( outA );
	outA.write( "\n" );
	outA.decIndent();
	outA.write( "}\n" );
}

namespace
{
	const vin_ImageSize& areaOf( const ebs_Object& layerA, bool frontA )
	{
		if( layerA.isKindOf( vin_classId( vin_Net_ID ) ) )
		{
			const vin_Net& nL = static_cast< const vin_Net& >( layerA );
			return frontA ? nL.fArea() : nL.rArea();
		}
		const vin_Int8Net& nL = static_cast< const vin_Int8Net& >( layerA );
		return frontA ? nL.fArea() : nL.rArea();
	}
}

const vin_ImageSize& vin_stackArea( const ebs_ObjectArr& layersA, bool frontA, const char* signatureA )
{
	if( layersA.size() == 0 ) throw ert_Error( "%s:\nnetwork is empty", signatureA );
	return areaOf( layersA.object( frontA ? 0 : layersA.size() - 1 ), frontA );
}

void vin_checkLayers( const ebs_ObjectArr& layersA, bool int8A, const char* signatureA )
{
	const ebs_ClassId& familyL = vin_classId( int8A ? vin_Int8Net_ID : vin_Net_ID );
	for( int32 iL = 0; iL < layersA.size(); iL++ )
	{
		const ebs_Object* oL = layersA.objectPtr( iL ).ptr();
		if( oL == nullptr || !oL->isKindOf( familyL ) )
			throw ert_Error( "%s:\nlayer %i is not a %s (%s)", signatureA, iL, familyL.nameE, oL == nullptr ? "NULL" : oL->classId().nameE );
		if( int8A ) static_cast< const vin_Int8Net& >( *oL ).checkStructure( signatureA );
		else static_cast< const vin_Net& >( *oL ).checkStructure( signatureA );
		if( iL > 0 )
		{
			const vin_ImageSize& rL = areaOf( layersA.object( iL - 1 ), false );
			const vin_ImageSize& fL = areaOf( *oL, true );
			if( !rL.equals( fL ) ) throw ert_Error( "%s:\nlayer %i reads %ix%i but layer %i writes %ix%i", signatureA, iL, fL.w, fL.h, iL - 1, rL.w, rL.h );
		}
	}
}

const ebs_ClassId& vin_NetStack::classId() const { return vin_classId( vin_NetStack_ID ); }

ebs_Object& vin_NetStack::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vin_NetStack >( objectA, classId(), "ebs_Object& vin_NetStack::operator=( const ebs_Object& objectA ) " ) );
}

vin_NetStack& vin_NetStack::operator=( const vin_NetStack& sA )
{
	if( &sA != this ) layerArrE = sA.layerArrE;
	return *this;
}


esm_InStream& vin_NetStack::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	layerArrE.clear();
	if( !inA.isText() ) layerArrE.read( inA );
	else
	{
		inA.expect( "{" );
		if( inA.tryRead( "layer arr" ) )
		{
			inA.expect( "=" );
			layerArrE.read( inA );
			inA.expect( "}" );
		}
		else
			while( !inA.tryRead( "}" ) )
			{
				if( inA.eof() ) inA.error( "'}' expected" );
				layerArrE.append().read( inA );
			}
	}
	checkStructure( "esm_InStream& vin_NetStack::read( esm_InStream& inA )" );
	return inA;
}




void vin_NetStack::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const
{
	vin_Image aL, bL;
	runLayers< vin_Net >(
	    layerArrE, fOffA, rOffA, fImgA, rImgA,
	    [ & ]( vin_Image*& aA, vin_Image*& bA ) {
		    aA = &aL;
		    bA = &bL;
	    },
	    []( const vin_Net& nA, const vin_Offset& fA, const vin_Offset& rA, const vin_Image& fImgA, vin_Image& rImgA ) { nA.fwdMap( fA, rA, fImgA, rImgA ); } );
}

float vin_NetStack::minWeight() const
{
	if( layers() == 0 ) return 0.0f;
	float mL = 3.4028235e38f;
	for( int32 iL = 0; iL < layers(); iL++ )
	{
		const float vL = layer( iL ).minWeight();
		if( vL < mL ) mL = vL;
	}
	return mL;
}

float vin_NetStack::maxWeight() const
{
	if( layers() == 0 ) return 0.0f;
	float mL = -3.4028235e38f;
	for( int32 iL = 0; iL < layers(); iL++ )
	{
		const float vL = layer( iL ).maxWeight();
		if( vL > mL ) mL = vL;
	}
	return mL;
}

bool vin_NetStack::hasNaN() const
{
	for( int32 iL = 0; iL < layers(); iL++ )
		if( layer( iL ).hasNaN() ) return true;
	return false;
}

ebs_ObjectRef vin_NetStack::convertToInt8() const
{
	ebs_ObjectRef resultL( vin_classId( vin_Int8NetStack_ID ) );
	vin_Int8NetStack& sL = static_cast< vin_Int8NetStack& >( *resultL.ptr() );
	sL.layerArrE.size( layers() );
	for( int32 iL = 0; iL < layers(); iL++ ) sL.layerArrE[ iL ] = layer( iL ).convertToInt8();
	return resultL;
}

const ebs_ClassId& vin_Int8NetStack::classId() const { return vin_classId( vin_Int8NetStack_ID ); }

ebs_Object& vin_Int8NetStack::operator=( const ebs_Object& objectA )
{
	return operator=( vcf_records::checked< vin_Int8NetStack >( objectA, classId(), "ebs_Object& vin_Int8NetStack::operator=( const ebs_Object& objectA ) " ) );
}

vin_Int8NetStack& vin_Int8NetStack::operator=( const vin_Int8NetStack& sA )
{
	if( &sA != this ) layerArrE = sA.layerArrE;
	return *this;
}


esm_InStream& vin_Int8NetStack::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	layerArrE.clear();
	if( !inA.isText() ) layerArrE.read( inA );
	else
	{
		inA.expect( "{" );
		while( !inA.tryRead( "}" ) )
		{
			if( !inA.tryRead( "layer arr" ) ) inA.error( "'}' expected" );
			inA.expect( "=" );
			layerArrE.read( inA );
		}
	}
	checkStructure( "esm_InStream& vin_Int8NetStack::read( esm_InStream& inA )" );
	return inA;
}




void vin_Int8NetStack::fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA, ebs_ObjectStack& stackA ) const
{
	// the work images come from the pool (A first, then B) and go back on return, also on errors
	vin_ObjectStackGuard guardL( stackA );
	runLayers< vin_Int8Net >(
	    layerArrE, fOffA, rOffA, fImgA, rImgA,
	    [ & ]( vin_Int8Image*& aA, vin_Int8Image*& bA ) {
		    aA = &guardL.take< vin_Int8Image >( vin_classId( vin_Int8Image_ID ) );
		    bA = &guardL.take< vin_Int8Image >( vin_classId( vin_Int8Image_ID ) );
	    },
	    [ & ]( const vin_Int8Net& nA, const vin_Offset& fA, const vin_Offset& rA, const vin_Int8Image& fImgA, vin_Int8Image& rImgA ) {
		    nA.fwdMap( fA, rA, fImgA, rImgA, stackA );
	    } );
}
