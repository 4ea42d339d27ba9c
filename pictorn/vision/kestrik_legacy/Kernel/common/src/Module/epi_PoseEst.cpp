/*
 * Estimates the scaled rotation that carries a reference graph onto the x and y node positions of
 * an input graph, and stores it in the output graph's principalMatE. inProcess() picks the output
 * graph, maps reference nodes to its nodes by id and prepares per-triangle tables, both kept for
 * later calls. linearRansac() then derives two candidate poses from each usable triangle and
 * either averages the good ones or keeps the best. When it accepts none, leastSquares() fits all
 * mapped nodes instead. Assigning, reading or clearing drops the kept data, since it depends on
 * the reference graph.
 */
#include "epi_PoseEst.h"

#include <cmath>

#include "ebs_Scalars.h"
#include "egp_Alignment.h"
#include "egp_Init.h"
#include "epi_CommonDCR.h"
#include "epi_Init.h"
#include "epi_ModuleForms.h"
#include "ert_Error.h"

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return epi_classIdArrG[ idA & 0xFFF ]; }

	const float NO_RESIDUAL = 3.4028235e38f;

	struct Vec3
	{
		double x, y, z;
		Vec3( double xA = 0, double yA = 0, double zA = 0 ) : x( xA ), y( yA ), z( zA ) {}
		explicit Vec3( const ets_Float3DVec& vA ) : x( vA.x ), y( vA.y ), z( vA.z ) {}
		Vec3 operator-( const Vec3& vA ) const { return Vec3( x - vA.x, y - vA.y, z - vA.z ); }
		Vec3 operator*( double sA ) const { return Vec3( x * sA, y * sA, z * sA ); }
		double dot( const Vec3& vA ) const { return x * vA.x + y * vA.y + z * vA.z; }
		Vec3 cross( const Vec3& vA ) const { return Vec3( y * vA.z - z * vA.y, z * vA.x - x * vA.z, x * vA.y - y * vA.x ); }
		double norm() const { return std::sqrt( dot( *this ) ); }
	};

	ets_Float3DVec times( const ets_Float3DMat& mA, const Vec3& vA )
	{
		return ets_Float3DVec( float( mA.a11 * vA.x + mA.a12 * vA.y + mA.a13 * vA.z ), float( mA.a21 * vA.x + mA.a22 * vA.y + mA.a23 * vA.z ),
		                       float( mA.a31 * vA.x + mA.a32 * vA.y + mA.a33 * vA.z ) );
	}

	// The three matrices turn column vectors counterclockwise about their axis: rotZ( pi / 2 )
	// takes (1, 0, 0) to (0, 1, 0). Their signs must agree with the formulas in angles().
	ets_Float3DMat rotZ( double aA ) { return ets_Float3DMat( float( std::cos( aA ) ), float( -std::sin( aA ) ), 0, float( std::sin( aA ) ), float( std::cos( aA ) ), 0, 0, 0, 1 ); }
	ets_Float3DMat rotY( double aA ) { return ets_Float3DMat( float( std::cos( aA ) ), 0, float( std::sin( aA ) ), 0, 1, 0, float( -std::sin( aA ) ), 0, float( std::cos( aA ) ) ); }
	ets_Float3DMat rotX( double aA ) { return ets_Float3DMat( 1, 0, 0, 0, float( std::cos( aA ) ), float( -std::sin( aA ) ), 0, float( std::sin( aA ) ), float( std::cos( aA ) ) ); }
}

const ebs_ClassId& epi_PoseEst::classId() const { return cid( epi_PoseEst_ID ); }

ebs_Object& epi_PoseEst::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& epi_PoseEst::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const epi_PoseEst& >( objectA ) );
}

epi_PoseEst& epi_PoseEst::operator=( const epi_PoseEst& estA )
{
	if( &estA == this ) return *this;
	epi_Module::copy( estA );
	inGraphIdE = estA.inGraphIdE;
	outGraphIdE = estA.outGraphIdE;
	selectGroupMaskE = estA.selectGroupMaskE;
	evaluationGroupMaskE = estA.evaluationGroupMaskE;
	poseEstModeE = estA.poseEstModeE;
	refGraphE = estA.refGraphE;
	triangleArrE = estA.triangleArrE;
	maxAvgNodeDeviationE = estA.maxAvgNodeDeviationE;
	// The triangle tables and the node map are not copied but rebuilt at the next inProcess(), so
	// they cannot disagree with the new reference graph and triangles.
	preparedE = false;
	nodeMapE.clear();
	return *this;
}

void epi_PoseEst::loadFileRefs()
{
	if( !refGraphE.isAccessible() )
		throw ert_Error( "void epi_PoseEst::collectivate(): file '%s' not accessible", refGraphE.filePtr().fileName().cStr() );
	refGraphE.loadFileRefs();
}

// Triangles, masks, ids and mode stay; a new reference graph has to be set before the next
// inProcess().
void epi_PoseEst::clear()
{
	preparedE = false;
	refGraphE = ebs_ObjectFRef();
	frontalArrE.clear();
	u1ArrE.clear();
	u2ArrE.clear();
	nodeMapE.clear();
}

// The cast is unchecked: callers rely on inProcess() having made sure that the object exists and
// is a spatial graph.
const egp_SpatialGraph& epi_PoseEst::refGraph() const
{
	return static_cast< const egp_SpatialGraph& >( *refGraphE.object() );
}

void epi_PoseEst::inProcess() const
{
	epi_CommonDCR& dcrL = commonDCR();
	epi_requireItem( dcrL, inGraphIdE, "void epi_PoseEst::inProcess() const: input graph '%s' not found in data carrier" );
	const ebs_Object& inL = dcrL.get( inGraphIdE );
	if( inL.classId().idE == egp_RawGraph_ID || !inL.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
		throw ert_Error( "void epi_PoseEst::inProcess() const: cannot determine node positions from input RAW graph" );
	egp_SpatialGraph* outL = nullptr;
	if( outGraphIdE == inGraphIdE ) outL = &dcrL.spatialGraph( inGraphIdE );
	else if( outGraphIdE == epi_MAIN_SPATIAL_GRAPH )
	{
		// A separate output starts as a full copy of the input, so the pose is added to the same
		// nodes and positions.
		const egp_SpatialGraph copyL( static_cast< const egp_SpatialGraph& >( inL ) );
		outL = &static_cast< egp_SpatialGraph& >( dcrL.set( outGraphIdE, egp_cid( egp_SpatialGraph_ID ) ) );
		*outL = copyL;
	}
	else throw ert_Error( "void epi_PoseEst::inProcess() const: cannot write result to graph object of type '%s'", epi_name( outGraphIdE ) );

	if( !refGraphE.isAccessible() || refGraphE.object() == nullptr )
		throw ert_Error( "void epi_PoseEst::inProcess() const: no reference graph specified, or file '%s' not accessible", refGraphE.filePtr().fileName().cStr() );
	const ebs_Object& refL = *refGraphE.object();
	if( refL.classId().idE == egp_RawGraph_ID || !refL.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
		throw ert_Error( "void epi_PoseEst::inProcess() const: reference graph is RawGraph, cannot compute node transformation" );
	const egp_SpatialGraph& gRefL = refGraph();
	// Entry i is the output graph's index of reference node i, negative when that id does not
	// occur there. The map is reused as long as its size fits, so the input's nodes must keep
	// their order between calls.
	if( nodeMapE.size() != gRefL.nodeCount() )
	{
		nodeMapE.size( gRefL.nodeCount() );
		for( int32 iL = 0; iL < gRefL.nodeCount(); iL++ ) nodeMapE[ iL ] = outL->nodeIndex( gRefL.node( iL ).idE );
	}
	if( !preparedE )
	{
		preparedE = true;
		if( poseEstModeE == epi_LINEAR_RANSAC ) linearRansacInit();
	}
	successE = false;
	if( poseEstModeE != epi_LINEAR_RANSAC )
	{
		// a value without a name (read from a stream) is shown as its number
		ebs_String nameL;
		try
		{
			nameL = epi_name( poseEstModeE );
		}
		catch( const ert_Error& )
		{
			nameL.format( "%u", unsigned( poseEstModeE ) );
		}
		throw ert_Error( "void epi_PoseEst::inProcess() const: cannot process pose estimation mode '%s'", nameL.cStr() );
	}
	linearRansac( *outL );
	if( !successE ) leastSquares( *outL );
	if( !graphics().isNull() ) outL->paint( *graphics(), 0, 0 );
}

void epi_PoseEst::linearRansacInit() const
{
	if( triangleArrE.size() == 0 )
		throw ert_Error( "void epi_PoseEst::linearRansacInit() const: cannot apply RANSAC algorithm because triangle array is empty" );
	if( !refGraphE.isAccessible() ) throw ert_Error( "void epi_PoseEst::linearRansacInit() const: cannot initialize because reference graph is not accessible" );
	const egp_SpatialGraph& gL = refGraph();
	frontalArrE.size( triangleArrE.size() );
	u1ArrE.size( triangleArrE.size() );
	u2ArrE.size( triangleArrE.size() );
	// The rows of the frontal matrix are the first edge's direction, the direction in the
	// triangle's plane at right angles to it, and the normal; it turns the triangle into the x-y
	// plane. Corners (0,0,0), (2,0,0) and (1,0,3) give the rows (1,0,0), (0,0,1), (0,-1,0) and the
	// flat edges u1 = (2,0), u2 = (1,3).
	for( int32 tL = 0; tL < triangleArrE.size(); tL++ )
	{
		const ets_Int3DVec& iL = triangleArrE[ tL ];
		if( iL.x < 0 || iL.y < 0 || iL.z < 0 || iL.x >= gL.nodeCount() || iL.y >= gL.nodeCount() || iL.z >= gL.nodeCount() )
			throw ert_RangeError( "void epi_PoseEst::linearRansacInit() const: triangle %i names a node outside the reference graph", tL );
		const Vec3 aL( gL.node( iL.x ).posE ), e1L = Vec3( gL.node( iL.y ).posE ) - aL, e2L = Vec3( gL.node( iL.z ).posE ) - aL;
		const double n1L = e1L.norm();
		// Coinciding corners give a zero vector instead of a division by zero; the test below then
		// throws.
		const Vec3 r1L = n1L > 0 ? e1L * ( 1.0 / n1L ) : Vec3();
		const Vec3 oL = e2L - r1L * r1L.dot( e2L );
		if( n1L < 1e-20 || oL.norm() < 1e-20 )
			throw ert_Error( "epi_PosEstCnv::computeFrontalMatrix( ets_Float3DMat&, const ets_Float3DVec&, const ets_Float3DVec& ): cannot compute transformation into image plane because vectors are colinear" );
		const Vec3 r2L = oL * ( 1.0 / oL.norm() ), r3L = r1L.cross( r2L );
		ets_Float3DMat& fL = frontalArrE[ tL ];
		fL = ets_Float3DMat( float( r1L.x ), float( r1L.y ), float( r1L.z ), float( r2L.x ), float( r2L.y ), float( r2L.z ), float( r3L.x ), float( r3L.y ), float( r3L.z ) );
		const ets_Float3DVec f1L = times( fL, e1L ), f2L = times( fL, e2L );
		u1ArrE[ tL ] = ets_Float2DVec( f1L.x, f1L.y );
		u2ArrE[ tL ] = ets_Float2DVec( f2L.x, f2L.y );
	}
}

// Splits a matrix into angles for rotZ( alpha ) * rotY( beta ) * rotX( gamma ). A common positive
// scale cancels in the atan2 calls, so scaled poses can be passed as they are: a11 = 1.732 and a21
// = 1 give an alpha of 30 degrees. When a32 and a33 vanish, alpha and gamma turn about the same
// axis, so alpha is set to 0.
void epi_PoseEst::angles( const ets_Float3DMat& mA, double& alphaA, double& betaA, double& gammaA )
{
	if( std::fabs( mA.a32 ) < 1e-20 && std::fabs( mA.a33 ) < 1e-20 )
	{
		alphaA = 0.0;
		betaA = M_PI / 2;
		gammaA = std::atan2( mA.a12, mA.a22 );
		return;
	}
	alphaA = std::atan2( mA.a21, mA.a11 );
	betaA = std::atan2( -mA.a31, std::sqrt( double( mA.a11 ) * mA.a11 + double( mA.a21 ) * mA.a21 ) );
	gammaA = std::atan2( mA.a32, mA.a33 );
}

// Goes through the listed triangles in order, with no random draws. A positive
// maxAvgNodeDeviationE selects the weighted average of all poses within that limit; otherwise the
// single pose with the smallest residual wins, the earlier one on a tie.
void epi_PoseEst::linearRansac( egp_SpatialGraph& outA ) const
{
	const egp_SpatialGraph& gL = refGraph();
	outA.principalMatE.toIdentity();
	double sumAL = 0, sumBL = 0, sumCL = 0, sumSL = 0, sumWL = 0;
	float bestL = NO_RESIDUAL;
	const double mL = maxAvgNodeDeviationE;
	auto mappedL = [ & ]( int32 iA, ebs_BitField maskA ) {
		return nodeMapE[ iA ] >= 0 && outA.node( nodeMapE[ iA ] ).groupBFE.intersects( maskA );
	};
	// Depth is dropped, as the pose is fitted to a parallel projection along z. Call it for mapped
	// nodes only, since a negative index is not caught here.
	auto imageL = [ & ]( int32 iA ) { const ets_Float3DVec& pL = outA.node( nodeMapE[ iA ] ).posE; return Vec3( pL.x, pL.y, 0 ); };
	for( int32 tL = 0; tL < triangleArrE.size(); tL++ )
	{
		const ets_Int3DVec& iL = triangleArrE[ tL ];
		if( !mappedL( iL.x, selectGroupMaskE ) || !mappedL( iL.y, selectGroupMaskE ) || !mappedL( iL.z, selectGroupMaskE ) ) continue;
		const Vec3 qaL = imageL( iL.x ), e1L = imageL( iL.y ) - qaL, e2L = imageL( iL.z ) - qaL;
		// M = D U^-1 with the columns u1, u2 and E1, E2
		const ets_Float2DVec& u1L = u1ArrE[ tL ];
		const ets_Float2DVec& u2L = u2ArrE[ tL ];
		double uL[ 4 ] = { u1L.x, u2L.x, u1L.y, u2L.y };
		const double detUL = uL[ 0 ] * uL[ 3 ] - uL[ 1 ] * uL[ 2 ];
		if( detUL != 0.0 )
		{
			const double invL[ 4 ] = { uL[ 3 ] / detUL, -uL[ 1 ] / detUL, -uL[ 2 ] / detUL, uL[ 0 ] / detUL };
			for( int32 kL = 0; kL < 4; kL++ ) uL[ kL ] = invL[ kL ];
		}
		const double m11L = e1L.x * uL[ 0 ] + e2L.x * uL[ 2 ], m12L = e1L.x * uL[ 1 ] + e2L.x * uL[ 3 ];
		const double m21L = e1L.y * uL[ 0 ] + e2L.y * uL[ 2 ], m22L = e1L.y * uL[ 1 ] + e2L.y * uL[ 3 ];
		// completion to a scaled rotation
		const double pL = m11L * m12L + m21L * m22L, qL = m12L * m12L + m22L * m22L - m11L * m11L - m21L * m21L;
		const double radL = ( qL + std::sqrt( 4 * pL * pL + qL * qL ) ) / 2;
		const double z1L = radL > 0 ? std::sqrt( radL ) : 0.0;
		// With z1 = 0 the first condition no longer yields z2, so it comes from the second:
		// columns (2,0) and (0,1) give q = -3 and z2 = sqrt( 3 ).
		const double z2L = std::fabs( z1L ) >= 1e-20 ? -pL / z1L : ( qL <= 0 ? std::sqrt( -qL ) : 0.0 );
		const Vec3 c1L( m11L, m21L, z1L ), c2L( m12L, m22L, z2L );
		const double sL = c1L.norm();
		// Written as a negation so that a NaN scale is skipped along with zero.
		if( !( sL > 0 ) ) continue;
		// The cross product has length sL squared; dividing by sL gives the third column the same
		// length as the others.
		const Vec3 c3L = c1L.cross( c2L ) * ( 1.0 / sL );
		const ets_Float3DMat c0L( float( c1L.x ), float( c2L.x ), float( c3L.x ), float( c1L.y ), float( c2L.y ), float( c3L.y ), float( c1L.z ), float( c2L.z ), float( c3L.z ) );
		ets_Float3DMat mirrorL( c0L );
		// The projection does not reveal the sign of z1 and z2, so the pose with both negated fits
		// the triangle equally well. The third column's x and y change sign with them, which keeps
		// the matrix a proper rotation; the other nodes decide between the two.
		mirrorL.a13 = -mirrorL.a13, mirrorL.a23 = -mirrorL.a23, mirrorL.a31 = -mirrorL.a31, mirrorL.a32 = -mirrorL.a32;
		const Vec3 paL( gL.node( iL.x ).posE );
		for( const ets_Float3DMat* cL : { &c0L, static_cast< const ets_Float3DMat* >( &mirrorL ) } )
		{
			const ets_Float3DMat poseL = *cL * frontalArrE[ tL ];
			double sumL = 0;
			int32 nL = 0;
			for( int32 kL = 0; kL < gL.nodeCount(); kL++ )
			{
				if( !mappedL( kL, selectGroupMaskE ) || !mappedL( kL, evaluationGroupMaskE ) ) continue;
				const ets_Float3DVec projL = times( poseL, Vec3( gL.node( kL ).posE ) - paL );
				const Vec3 qL2 = imageL( kL );
				const double dxL = qL2.x - ( qaL.x + projL.x ), dyL = qL2.y - ( qaL.y + projL.y );
				sumL += dxL * dxL + dyL * dyL;
				nL++;
			}
			// Root mean square distance in the image, measured from the triangle's first corner.
			// With no node to evaluate, the largest float makes the pose fail both the limit and
			// the comparison with bestL.
			const float rL = nL > 0 ? float( std::sqrt( sumL / nL ) ) : NO_RESIDUAL;
			if( mL > 0 )
			{
				if( rL > mL ) continue;
				// Better fits count far more: with a limit of 5, residuals of 1, 3 and 5 weigh 16,
				// 4 and 0. If every accepted pose lies exactly on the limit, the weights sum to 0
				// and successE stays false.
				const double wL = ( mL - rL ) * ( mL - rL );
				double aL, bL, gL2;
				angles( poseL, aL, bL, gL2 );
				sumAL += wL * aL, sumBL += wL * bL, sumCL += wL * gL2, sumSL += wL * sL, sumWL += wL;
			}
			else if( rL < bestL )
			{
				outA.principalMatE = poseL;
				bestL = rL;
				successE = true;
			}
		}
	}
	if( mL > 0 && sumWL != 0 )
	{
		const double sL = sumSL / sumWL;
		// Same order of factors as in angles(), followed by the averaged scale: scales of 2 and 3
		// with weights 16 and 4 give 2.2.
		ets_Float3DMat rL = rotZ( sumAL / sumWL ) * rotY( sumBL / sumWL ) * rotX( sumCL / sumWL );
		rL *= float( sL );
		outA.principalMatE = rL;
		successE = true;
	}
}

// Neither group mask applies here and no residual is tested, so the result replaces the identity
// left by linearRansac() whatever its quality.
void epi_PoseEst::leastSquares( egp_SpatialGraph& outA ) const
{
	const egp_SpatialGraph& gL = refGraph();
	ets_Float3DVecArr srcL, dstL;
	for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
	{
		if( nodeMapE[ iL ] < 0 ) continue;
		srcL.append( gL.node( iL ).posE );
		const ets_Float3DVec& pL = outA.node( nodeMapE[ iL ] ).posE;
		dstL.append( ets_Float3DVec( pL.x, pL.y, 0 ) );
	}
	outA.principalMatE = egp_transformMat( srcL, dstL, true );
	successE = true;
}

esm_OutStream& epi_PoseEst::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	const bool textL = outA.isText();
	if( textL ) outA.write( "epi_PoseEst version =            " );
	ebs_Version( 202 ).write( outA );
	if( textL ) outA.write( "\n" );
	epi_writeId( outA, "in graph id =                    ", inGraphIdE );
	epi_writeId( outA, "out graph id =                   ", outGraphIdE );
	if( textL ) outA.write( "select group mask =              " );
	selectGroupMaskE.write( outA );
	if( textL ) outA.write( "\nevaluation group mask =          " );
	evaluationGroupMaskE.write( outA );
	if( textL ) outA.write( "\n" );
	epi_writeEnum( outA, "pose estimation mode =           ", poseEstModeE );
	if( textL ) outA.write( "reference graph " );
	refGraphE.write( outA );
	if( textL ) outA.write( "\ntriangle arr =                   " );
	triangleArrE.write( outA );
	if( textL ) outA.write( "\nmaximal average node deviation = " );
	outA.write( maxAvgNodeDeviationE );
	if( textL ) outA.write( "\n" );
	epi_writeEndOf( outA, classId() );
	return outA;
}

esm_InStream& epi_PoseEst::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const bool textL = inA.isText();
	if( textL )
	{
		inA.expect( "epi_PoseEst" );
		inA.expect( "version =" );
	}
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 202 ).checkNewer( versionL, classId() );
	epi_readId( inA, "in graph id =", inGraphIdE );
	epi_readId( inA, "out graph id =", outGraphIdE );
	if( textL ) inA.expect( "select group mask =" );
	selectGroupMaskE.read( inA );
	if( textL ) inA.expect( "evaluation group mask =" );
	evaluationGroupMaskE.read( inA );
	epi_readEnum( inA, "pose estimation mode =", poseEstModeE );
	if( textL ) inA.expect( "reference graph" );
	// A version 201 stream already has the current form of reference but still contains the
	// threshold that is read and dropped further down.
	if( versionL.valueE <= 200 )
	{
		epi_readOldFileRef( inA, refGraphE );
	}
	else refGraphE.read( inA );
	if( textL ) inA.expect( "triangle arr =" );
	triangleArrE.read( inA );
	if( versionL.valueE < 202 )
	{
		float thresholdL = 0.0f;
		if( textL ) inA.expect( "trafo threshold =" );
		inA.read( thresholdL );
	}
	if( textL ) inA.expect( "maximal average node deviation =" );
	inA.read( maxAvgNodeDeviationE );
	if( textL ) inA.tryRead( "#### END OF epi_PoseEst ####" );
	// Forces inProcess() to rebuild the tables and the map for the reference graph and triangles
	// just read.
	preparedE = false;
	nodeMapE.clear();
	return inA;
}
