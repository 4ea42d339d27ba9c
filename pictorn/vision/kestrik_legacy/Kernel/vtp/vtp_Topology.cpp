#include "vtp_Topology.h"

#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vtp_Init.h"

// ---------------------------------------------------------------- vtp_Topology

const ebs_ClassId& vtp_Topology::classId() const { return vtp_classIdArrG[ vtp_Topology_ID & 0xFFF ]; }

ebs_Object& vtp_Topology::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtp_Topology::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const vtp_Topology& tL = static_cast< const vtp_Topology& >( objectA );
	if( &tL != this ) modelE = tL.modelE;
	return *this;
}

esm_OutStream& vtp_Topology::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "model = " );
	modelE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vtp_Topology::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "model =" );
	modelE.read( inA );
	return inA;
}

ebs_IntArr vtp_Topology::ids() const
{
	ebs_IntArr idsL;
	idsL.size( modelE.nodeCount() );
	for( int32 iL = 0; iL < modelE.nodeCount(); iL++ ) idsL[ iL ] = modelE.node( iL ).idE;
	return idsL;
}

void vtp_Topology::scale( const vde_RefDistance& refDistanceA )
{
	const float dL = refDistanceA.distance( modelE );
	if( dL < 0.0f )
		throw ert_Error( "%s:\nrefernce nodes (%i,%i) not found", "void vtp_Topology::scale( const vde_RefDistance& refDistanceA )", refDistanceA.id1E, refDistanceA.id2E );
	if( !( dL > 0.0f ) ) throw ert_Error( "%s:\nreference nodes (%i,%i) coincide", "void vtp_Topology::scale( const vde_RefDistance& refDistanceA )", refDistanceA.id1E, refDistanceA.id2E );
	const float fL = refDistanceA.valueE / dL;
	for( int32 iL = 0; iL < modelE.nodeCount(); iL++ ) modelE.node( iL ).posE *= fL;
}

// ---------------------------------------------------------------- vtp_Detection

const ebs_ClassId& vtp_Detection::classId() const { return vtp_classIdArrG[ vtp_Detection_ID & 0xFFF ]; }

ebs_Object& vtp_Detection::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vtp_Detection::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	const vtp_Detection& dL = static_cast< const vtp_Detection& >( objectA );
	if( &dL == this ) return *this;
	idArrE = dL.idArrE;
	measurementsE = dL.measurementsE;
	altE = dL.altE;
	return *this;
}

void vtp_Detection::ids( const ebs_IntArr& idArrA )
{
	idArrE = idArrA;
	measurementsE.assign( size_t( idArrA.size() ), std::vector< Measurement >() );
}

void vtp_Detection::reset()
{
	for( std::vector< Measurement >& mL : measurementsE ) mL.clear();
}

void vtp_Detection::reset( int32 nodeIndexA ) { measurementsE.at( size_t( nodeIndexA ) ).clear(); }

void vtp_Detection::add( int32 nodeIndexA, float xA, float yA, float xxA, float xyA, float yyA )
{
	const double detL = double( xxA ) * yyA - double( xyA ) * xyA;
	if( detL == 0.0 ) return;
	measurementsE.at( size_t( nodeIndexA ) ).push_back( Measurement{ xA, yA, float( yyA / detL ), float( -xyA / detL ), float( xxA / detL ) } );
}

const ebs_ClassId& vtp_TopologyFit::classId() const { return vtp_classIdArrG[ vtp_TopologyFit_ID & 0xFFF ]; }
