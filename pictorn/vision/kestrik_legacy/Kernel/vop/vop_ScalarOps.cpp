#include "vop_ScalarOps.h"

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_Init.h"
#include "vop_Init.h"

namespace
{
	/** "{" and entries "key = value" in any order up to "}"; readEntryA reads the value of a
	 *  key it knows and returns false for any other */
	template< class F > void vop_readKeyedBlock( esm_InStream& inA, F readEntryA )
	{
		inA.expect( "{" );
		while( !inA.tryRead( "}" ) )
		{
			if( inA.eof() || !readEntryA() ) inA.error( "'}' expected" );
		}
	}

	/** reads "key =" and the value when the key follows */
	template< class T > bool vop_entry( esm_InStream& inA, const char* keyA, T& valueA )
	{
		if( !inA.tryRead( keyA ) ) return false;
		inA.expect( "=" );
		inA.read( valueA );
		return true;
	}

	bool vop_objectEntry( esm_InStream& inA, const char* keyA, ebs_Object& objectA )
	{
		if( !inA.tryRead( keyA ) ) return false;
		inA.expect( "=" );
		objectA.read( inA );
		return true;
	}

	bool vop_refEntry( esm_InStream& inA, const char* keyA, ebs_ObjectRef& refA )
	{
		if( !inA.tryRead( keyA ) ) return false;
		inA.expect( "=" );
		refA.read( inA );
		return true;
	}

	/** a label of a block line (the stream indents the lines itself) */
	void vop_indent( esm_OutStream& outA, const char* labelA )
	{
		outA.write( labelA );
	}

	/** the object held by the reference as the base class, or null */
	template< class T > const T* vop_held( const ebs_ObjectRef& refA, uint32 baseIdA )
	{
		const ebs_Object* oL = refA.ptr();
		if( oL == nullptr || !oL->isKindOf( ebs_classId( baseIdA ) ) ) return nullptr;
		return static_cast< const T* >( oL );
	}
}

// ---------------------------------------------------------------- interpolation table

VOP_ASSIGN_OBJECT( vop_LinInterpSclOp )

vop_LinInterpSclOp& vop_LinInterpSclOp::operator=( const vop_LinInterpSclOp& oA )
{
	if( this == &oA ) return *this;
	keysE = oA.keysE;
	valuesE = oA.valuesE;
	return *this;
}

esm_OutStream& vop_LinInterpSclOp::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		keysE.write( outA );
		valuesE.write( outA );
		return outA;
	}
	outA.write( "size = " );
	outA.write( keysE.size() );
	outA.write( "\n" );
	for( int32 iL = 0; iL < keysE.size(); iL++ )
	{
		outA.write( keysE[ iL ] );
		outA.write( " --> " );
		outA.write( iL < valuesE.size() ? valuesE[ iL ] : 0.0f );
		outA.write( "\n" );
	}
	return outA;
}

esm_InStream& vop_LinInterpSclOp::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	ebs_FloatArr keysL, valuesL;
	if( !inA.isText() )
	{
		keysL.read( inA );
		valuesL.read( inA );
	}
	else
	{
		auto pairL = [ & ]
		{
			float kL = 0.0f, vL = 0.0f;
			inA.read( kL );
			inA.expect( "-->" );
			inA.read( vL );
			keysL.append( kL );
			valuesL.append( vL );
		};
		if( inA.tryRead( "size =" ) )
		{
			int32 nL = 0;
			inA.read( nL );
			if( nL < 0 ) inA.error( "esm_InStream& vop_LinInterpSclOp::read( esm_InStream& inA ): size %i < 0", nL );
			// the count comes from the stream: the pairs are appended one by one as they read
			for( int32 iL = 0; iL < nL; iL++ ) pairL();
		}
		else
		{
			inA.expect( "{" );
			while( !inA.tryRead( "}" ) )
			{
				if( inA.eof() ) inA.error( "'}' expected" );
				pairL();
			}
		}
	}
	keysE = keysL;
	valuesE = valuesL;
	checkConsistency();
	return inA;
}

void vop_LinInterpSclOp::checkConsistency() const
{
	const char* sigL = "void vop_LinInterpSclOp::checkConsistency() const";
	if( keysE.size() != valuesE.size() ) throw ert_Error( "%s:\nsize mismatch (%i vs. %i)", sigL, keysE.size(), valuesE.size() );
	for( int32 iL = 1; iL < keysE.size(); iL++ )
		if( keysE[ iL ] < keysE[ iL - 1 ] ) throw ert_Error( "%s:\nkeys must be sorted in ascending manner", sigL );
}

float vop_LinInterpSclOp::map( float valA ) const
{
	const int32 nL = keysE.size() < valuesE.size() ? keysE.size() : valuesE.size();
	if( nL == 0 ) return 0.0f;
	if( nL == 1 ) return valuesE[ 0 ];
	const int32 lastL = nL - 1;
	int32 pL = 2;
	while( pL <= lastL ) pL *= 2;
	int32 stepL = pL / 2;
	int32 idxL = 0;
	while( stepL > 0 )
	{
		const int32 jL = ( idxL | stepL ) < lastL ? ( idxL | stepL ) : lastL;
		stepL /= 2;
		if( valA >= keysE[ jL ] ) idxL = jL;
	}
	if( idxL == lastL || valA <= keysE[ idxL ] ) return valuesE[ idxL ];
	const float dL = keysE[ idxL + 1 ] - keysE[ idxL ];
	const float tL = dL > 0.0f ? ( valA - keysE[ idxL ] ) / dL : 0.0f;
	return float( double( tL * valuesE[ idxL + 1 ] ) + double( 1.0f - tL ) * double( valuesE[ idxL ] ) );
}

// ---------------------------------------------------------------- linear scalar map

VOP_ASSIGN_OBJECT( vop_LinSclMap )

vop_LinSclMap& vop_LinSclMap::operator=( const vop_LinSclMap& oA )
{
	if( this == &oA ) return *this;
	vecE = oA.vecE;
	offsE = oA.offsE;
	return *this;
}

esm_OutStream& vop_LinSclMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		vecE.write( outA );
		outA.write( offsE );
		return outA;
	}
	vop_indent( outA, "{\n" );
	outA.incIndent();
	vop_indent( outA, "vec =  " );
	vecE.write( outA );
	outA.write( "\n" );
	vop_indent( outA, "offs = " );
	outA.write( offsE );
	outA.write( "\n" );
	outA.decIndent();
	vop_indent( outA, "}\n" );
	return outA;
}

esm_InStream& vop_LinSclMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		vecE.read( inA );
		inA.read( offsE );
		return inA;
	}
	vop_readKeyedBlock( inA, [ & ] { return vop_objectEntry( inA, "vec", vecE ) || vop_entry( inA, "offs", offsE ); } );
	return inA;
}

float vop_LinSclMap::map( const ets_FloatVec& vecA ) const
{
	if( vecA.size() != vecE.size() )
		throw ert_Error( "%s:\ninput vector size (%i) deviates from expected size (%i)\n", "float vop_LinSclMap::map( const ets_FloatVec& vecA ) const", vecA.size(), vecE.size() );
	float sL = 0.0f;
	for( int32 iL = 0; iL < vecE.size(); iL++ ) sL += vecE[ iL ] * vecA[ iL ];
	return sL + offsE;
}

// ---------------------------------------------------------------- scalar map and operator chain

VOP_ASSIGN_OBJECT( vop_SclMapSclOpChnSclMap )

vop_SclMapSclOpChnSclMap& vop_SclMapSclOpChnSclMap::operator=( const vop_SclMapSclOpChnSclMap& oA )
{
	if( this == &oA ) return *this;
	sclMapE = oA.sclMapE;
	sclOpE = oA.sclOpE;
	return *this;
}

esm_OutStream& vop_SclMapSclOpChnSclMap::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		sclMapE.write( outA );
		sclOpE.write( outA );
		return outA;
	}
	vop_indent( outA, "{\n" );
	outA.incIndent();
	vop_indent( outA, "scl map = " );
	sclMapE.write( outA );
	outA.write( "\n" );
	vop_indent( outA, "scl op =  " );
	sclOpE.write( outA );
	outA.write( "\n" );
	outA.decIndent();
	vop_indent( outA, "}\n" );
	return outA;
}

esm_InStream& vop_SclMapSclOpChnSclMap::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		sclMapE.read( inA );
		sclOpE.read( inA );
		return inA;
	}
	vop_readKeyedBlock( inA, [ & ] { return vop_refEntry( inA, "scl map", sclMapE ) || vop_refEntry( inA, "scl op", sclOpE ); } );
	return inA;
}

float vop_SclMapSclOpChnSclMap::map( const ets_FloatVec& vecA ) const
{
	const char* sigL = "float vop_SclMapSclOpChnSclMap::map( const ets_FloatVec& vecA ) const";
	const ets_ScalarMap* mapL = vop_held< ets_ScalarMap >( sclMapE, ets_ScalarMap_ID );
	if( mapL == nullptr ) throw ert_Error( "%s:\nno scalar map", sigL );
	const float yL = mapL->map( vecA );
	if( sclOpE.isEmpty() ) return yL;
	const ets_ScalarOperator* opL = vop_held< ets_ScalarOperator >( sclOpE, ets_ScalarOperator_ID );
	if( opL == nullptr ) throw ert_Error( "%s:\nscalar operator '%s' is no ets_ScalarOperator", sigL, sclOpE.ptr()->classId().nameE );
	return opL->map( yL );
}

// ---------------------------------------------------------------- flags

VOP_ASSIGN_OBJECT( vop_ThrFlagOp )

vop_ThrFlagOp& vop_ThrFlagOp::operator=( const vop_ThrFlagOp& oA )
{
	thrE = oA.thrE;
	aboveE = oA.aboveE;
	return *this;
}

esm_OutStream& vop_ThrFlagOp::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		outA.write( thrE );
		outA.write( aboveE );
		return outA;
	}
	vop_indent( outA, "{\n" );
	outA.incIndent();
	vop_indent( outA, "thr =   " );
	outA.write( thrE );
	outA.write( "\n" );
	vop_indent( outA, "above = " );
	outA.write( aboveE );
	outA.write( "\n" );
	outA.decIndent();
	vop_indent( outA, "}\n" );
	return outA;
}

esm_InStream& vop_ThrFlagOp::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		inA.read( thrE );
		inA.read( aboveE );
	}
	else if( inA.tryRead( "above" ) )
	{
		inA.read( thrE );
		aboveE = true;
	}
	else if( inA.tryRead( "below" ) )
	{
		inA.read( thrE );
		aboveE = false;
	}
	else
	{
		vop_readKeyedBlock( inA, [ & ] { return vop_entry( inA, "thr", thrE ) || vop_entry( inA, "above", aboveE ); } );
	}
	return inA;
}

bool vop_ThrFlagOp::map( float valA ) const
{
	return valA > thrE ? aboveE : !aboveE;
}

VOP_ASSIGN_OBJECT( vop_RangeFlagOp )

vop_RangeFlagOp& vop_RangeFlagOp::operator=( const vop_RangeFlagOp& oA )
{
	minE = oA.minE;
	maxE = oA.maxE;
	insideE = oA.insideE;
	return *this;
}

esm_OutStream& vop_RangeFlagOp::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( !outA.isText() )
	{
		outA.write( minE );
		outA.write( maxE );
		outA.write( insideE );
		return outA;
	}
	vop_indent( outA, "{\n" );
	outA.incIndent();
	vop_indent( outA, "min =    " );
	outA.write( minE );
	outA.write( "\n" );
	vop_indent( outA, "max =    " );
	outA.write( maxE );
	outA.write( "\n" );
	vop_indent( outA, "inside = " );
	outA.write( insideE );
	outA.write( "\n" );
	outA.decIndent();
	vop_indent( outA, "}\n" );
	return outA;
}

esm_InStream& vop_RangeFlagOp::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( !inA.isText() )
	{
		inA.read( minE );
		inA.read( maxE );
		inA.read( insideE );
		return inA;
	}
	const bool insideWordL = inA.tryRead( "inside" );
	if( insideWordL || inA.tryRead( "outside" ) )
	{
		inA.read( minE );
		inA.expect( "-" );
		inA.read( maxE );
		insideE = insideWordL;
		return inA;
	}
	vop_readKeyedBlock( inA, [ & ] { return vop_entry( inA, "min", minE ) || vop_entry( inA, "max", maxE ) || vop_entry( inA, "inside", insideE ); } );
	return inA;
}

bool vop_RangeFlagOp::map( float valA ) const
{
	return ( minE <= valA && valA < maxE ) ? insideE : !insideE;
}
