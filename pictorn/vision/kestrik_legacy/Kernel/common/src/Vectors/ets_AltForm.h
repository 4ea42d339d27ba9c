#ifndef ETS_ALTFORM_H
#define ETS_ALTFORM_H

#include "esm_InStream.h"
#include "esm_OutStream.h"

/** the body of an affine map after its header: text "mat = " mat, "vec = " vec; binary mat, vec */
template< class Alt > void ets_writeAltBody( const Alt& altA, esm_OutStream& outA )
{
	if( outA.isText() ) outA.write( "mat = " );
	altA.mat.write( outA );
	if( outA.isText() ) outA.write( "\nvec = " );
	altA.vec.write( outA );
	if( outA.isText() ) outA.write( "\n" );
}

template< class Alt > void ets_readAltBody( Alt& altA, esm_InStream& inA )
{
	if( inA.isText() ) inA.expect( "mat =" );
	altA.mat.read( inA );
	if( inA.isText() ) inA.expect( "vec =" );
	altA.vec.read( inA );
}

/** same class ids and equal matrix and vector */
template< class Alt > bool ets_altEqual( const Alt& altA, const ebs_Object& objectA )
{
	if( objectA.classId().idE != altA.classId().idE ) return false;
	const Alt& oL = static_cast< const Alt& >( objectA );
	return altA.vec == oL.vec && altA.mat == oL.mat;
}

#endif
