/*
 * Converts between pose angles and rotation matrices, estimates a pose by fitting a reference
 * graph, and blends two landmark graphs into one. The matrix builders share poseMatRad, and
 * vde_rigidVec gets its angles from vde_poseVec, so both directions must keep the same axis order
 * and signs. Pose estimation enters through one of three process overloads, and the image ones
 * fall back to the one that takes a graph alone. Merging first collects ids and positions in a
 * list and then hands it to vde_setMergedGraph, which rebuilds the output. The stream methods
 * write and read their fields in one fixed order.
 */
#include "vde_Pose.h"

#include <cmath>
#include <map>
#include <vector>

#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vde_Init.h"

namespace
{
	const double vde_PI = 3.14159265358979323846;

	/** the rotation of angles in radians, scaled; the guards keep the first two angles off 90 degrees */
	ets_Float3DMat poseMatRad( double aA, double bA, double cA, vde_EulerConvention conventionA, double scaleA, const char* sigA )
	{
		if( std::cos( aA ) < 1e-4 ) aA *= 0.9999;
		// At b = 90 degrees the cosine is about 6e-17, so b becomes 89.991 degrees with a cosine
		// near 1.6e-4. The sign of the cosine picks the factor, so an angle just past 90 is pushed
		// further on instead of back across it.
		if( std::fabs( std::cos( bA ) ) < 1e-4 ) bA *= std::cos( bA ) < 0.0 ? 1.0001 : 0.9999;
		const double ca = std::cos( aA ), sa = std::sin( aA ), cb = std::cos( bA ), sb = std::sin( bA ), cc = std::cos( cA ), sc = std::sin( cA );
		double mL[ 9 ];
		if( conventionA == 0 )
		{
			// For column vectors this is the turn about x first, then y, then z. The last row
			// holds b and a without c, and the first column holds c times cb; vde_poseVec reads
			// the angles back from just these entries, so a changed sign here needs the same
			// change there.
			const double rL[ 9 ] = { cb * cc, -ca * sc + sa * sb * cc, -sa * sc - ca * sb * cc,
			                         cb * sc, ca * cc + sa * sb * sc, sa * cc - ca * sb * sc,
			                         sb, -sa * cb, ca * cb };
			for( int32 iL = 0; iL < 9; iL++ ) mL[ iL ] = rL[ iL ];
		}
		else if( conventionA == 1 )
		{
			// Here the turn about y comes first, then x, then z. The middle column and the last
			// row give the angles back: -sa stands alone in the last row, and ca is the common
			// factor of the entries that yield b and c.
			const double rL[ 9 ] = { cc * cb - sc * sa * sb, -sc * ca, -sc * sa * cb - cc * sb,
			                         sc * cb + cc * sa * sb, cc * ca, cc * sa * cb - sc * sb,
			                         ca * sb, -sa, ca * cb };
			for( int32 iL = 0; iL < 9; iL++ ) mL[ iL ] = rL[ iL ];
		}
		else
		{
			throw ert_Error( "%s:\nunhandled convention '%i'", sigA, int32( conventionA ) );
		}
		// The scale multiplies all nine entries while they are still double; rounding to float
		// comes last.
		return ets_Float3DMat( float( mL[ 0 ] * scaleA ), float( mL[ 1 ] * scaleA ), float( mL[ 2 ] * scaleA ), float( mL[ 3 ] * scaleA ),
		                       float( mL[ 4 ] * scaleA ), float( mL[ 5 ] * scaleA ), float( mL[ 6 ] * scaleA ), float( mL[ 7 ] * scaleA ),
		                       float( mL[ 8 ] * scaleA ) );
	}

	double rad( float degA ) { return double( degA ) * vde_PI / 180.0; }
	float deg( double radA ) { return float( radA * 180.0 / vde_PI ); }
}

ets_Float3DMat vde_poseMat( const ets_Float3DVec& poseVecA, vde_EulerConvention conventionA )
{
	// The signature string goes along so that an error raised in poseMatRad names the public
	// function that was called.
	return poseMatRad( rad( poseVecA.x ), rad( poseVecA.y ), rad( poseVecA.z ), conventionA, 1.0,
	                   "ets_Float3DMat vde_poseMat( const ets_Float3DVec& poseVecA, vde_EulerConvention conventionA )" );
}

ets_Float3DVec vde_poseVec( const ets_Float3DMat& mA, vde_EulerConvention conventionA )
{
	// The angles come from atan2 of two entries that carry the same factor, so a positive uniform
	// scale cancels out. That is why vde_rigidVec may pass its scaled matrix without normalising
	// it.
	const double m00 = mA.a11, m01 = mA.a12, m02 = mA.a13, m10 = mA.a21, m11 = mA.a22, m12 = mA.a23, m20 = mA.a31, m21 = mA.a32, m22 = mA.a33;
	double xL = 0.0, yL = 0.0, zL = 0.0;
	if( conventionA == 0 )
	{
		// For a rotation this is the square of cos( b ); a scale s multiplies it by s * s.
		const double qL = m21 * m21 + m22 * m22;
		if( std::fabs( m22 ) > 1e-10 )
		{
			// Two angle triples describe the same rotation. Multiplying by the sign of m22 picks
			// the one whose x lies between -90 and 90 degrees, and y and z take up the difference.
			// The matrix with diagonal 1, -1, -1 gives x = 0, y = 180 and z = -180.
			const double sL = m22 >= 0.0 ? 1.0 : -1.0;
			xL = std::atan2( -sL * m21, sL * m22 );
			yL = std::atan2( m20, sL * std::sqrt( qL ) );
			zL = std::atan2( sL * m10, sL * m00 );
		}
		else if( qL > 1e-10 )
		{
			zL = std::atan2( m10, m00 );
			yL = std::atan2( m20, std::sqrt( qL ) );
			xL = m21 < 0.0 ? vde_PI : -vde_PI;
		}
		else
		{
			xL = 0.0;
			zL = std::atan2( -m01, m11 );
			yL = m20 > 0.0 ? vde_PI : -vde_PI;
		}
	}
	else if( conventionA == 1 )
	{
		const double qL = m20 * m20 + m22 * m22;
		if( std::fabs( m22 ) > 1e-10 )
		{
			zL = std::atan2( -m01, m11 );
			yL = std::atan2( m20, m22 );
			// The root is not negative, so x stays between -90 and 90 degrees while y and z cover
			// the full circle. For a turn of 30 degrees about x, m21 is -0.5 and the root 0.866,
			// which gives 30 again.
			xL = std::atan2( -m21, std::sqrt( qL ) );
		}
		else if( qL > 1e-10 )
		{
			zL = std::atan2( -m01, m11 );
			yL = m20 > 0.0 ? vde_PI : -vde_PI;
			xL = std::atan2( -m21, std::sqrt( qL ) );
		}
		else
		{
			yL = 0.0;
			zL = std::atan2( -m12, -m02 );
			xL = m21 < 0.0 ? vde_PI : -vde_PI;
		}
	}
	else
	{
		throw ert_Error( "%s:\nunhandled convention '%i'", "ets_Float3DVec vde_poseVec( const ets_Float3DMat& poseMatA, vde_EulerConvention conventionA )",
		                 int32( conventionA ) );
	}
	return ets_Float3DVec( deg( xL ), deg( yL ), deg( zL ) );
}

ets_Float3DMat vde_rigidMat( const ets_FloatVec& rigidVecA, vde_EulerConvention conventionA )
{
	const char* sigL = "ets_Float3DMat vde_rigidMat( const ets_FloatVec& rigidVecA, vde_EulerConvention conventionA )";
	// Entries 0 to 3 are read, so a shorter vector is refused before any access; entries after the
	// fourth are ignored.
	if( rigidVecA.size() < 4 ) throw ert_Error( "%s:\nrigidVecA.size() < 4", sigL );
	return poseMatRad( rad( rigidVecA[ 0 ] ), rad( rigidVecA[ 1 ] ), rad( rigidVecA[ 2 ] ), conventionA, double( rigidVecA[ 3 ] ), sigL );
}

ets_FloatVec vde_rigidVec( const ets_Float3DMat& rigidMatA, vde_EulerConvention conventionA )
{
	// vde_poseVec would refuse the convention too, but the error would then carry its signature
	// and not this one.
	if( conventionA != 0 && conventionA != 1 )
		throw ert_Error( "%s:\nunhandled convention '%i'", "ets_FloatVec vde_rigidVec( const ets_Float3DMat& rigidMatA, vde_EulerConvention conventionA )",
		                 int32( conventionA ) );
	ets_FloatVec vL( 4 );
	for( int32 iL = 0; iL < 4; iL++ ) vL[ iL ] = 0.0f;
	ets_Float3DVec aL = vde_poseVec( rigidMatA, conventionA );
	vL[ 0 ] = aL.x;
	vL[ 1 ] = aL.y;
	vL[ 2 ] = aL.z;
	// A scale of 2 makes the determinant 8, and the cube root returns 2. The determinant must not
	// be negative, since pow of a negative base with this exponent is NaN.
	vL[ 3 ] = float( std::pow( double( rigidMatA.det() ), 1.0 / 3.0 ) );
	return vL;
}

// The result has three entries, one short of what vde_rigidMat accepts, because it carries no
// scale.
ets_FloatVec vde_floatVec( const ets_Float3DVec& vecA )
{
	ets_FloatVec vL( 3 );
	vL[ 0 ] = vecA.x;
	vL[ 1 ] = vecA.y;
	vL[ 2 ] = vecA.z;
	return vL;
}

// ---------------------------------------------------------------- estimators

const ebs_ClassId& vde_PoseEstimator::classId() const { return vde_classIdArrG[ vde_PoseEstimator_ID & 0xFFF ]; }

// This is the end of the fallback chain: the image overloads below arrive here unless a derived
// class overrides them or this one. Overriding this one alone, as vde_LinearPoseEstimator does,
// makes all three usable.
void vde_PoseEstimator::process( const egp_SpatialGraph&, ets_Float3DMat& ) const
{
	throw ert_Error( "%s:\nfunction is not implemented in %s",
	                 "void vde_PoseEstimator::process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const", classId().nameE );
}

// The image is left out of the estimate; a derived class that needs the pixels overrides this
// overload.
void vde_PoseEstimator::process( const eim_ByteImage&, const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const
{
	process( graphA, outPoseMatA );
}

void vde_PoseEstimator::process( const eim_Image& imageA, const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const
{
	// The choice follows the run-time class of the image. Both calls are virtual, so overrides in
	// a derived class take part, and an image that is not an eim_ByteImage is estimated from the
	// graph alone.
	if( imageA.isKindOf( eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ] ) )
		process( static_cast< const eim_ByteImage& >( imageA ), graphA, outPoseMatA );
	else
		process( graphA, outPoseMatA );
}

// The low twelve bits of the class ID are the index into the module's table of classes.
const ebs_ClassId& vde_LightEstimator::classId() const { return vde_classIdArrG[ vde_LightEstimator_ID & 0xFFF ]; }

// ---------------------------------------------------------------- vde_RefDistance

ebs_Object& vde_RefDistance::operator=( const ebs_Object& objectA )
{
	// The class has to be checked before the static_cast below, which does no check of its own.
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_RefDistance::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_RefDistance& >( objectA ) );
}

const ebs_ClassId& vde_RefDistance::classId() const { return vde_classIdArrG[ vde_RefDistance_ID & 0xFFF ]; }

// The binary form holds the same values in the same order without the labels. read expects these
// labels, so wording and order must change in both methods together.
esm_OutStream& vde_RefDistance::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "id1 =   " );
	outA.write( id1E );
	if( tL ) outA.write( "\nid2 =   " );
	outA.write( id2E );
	if( tL ) outA.write( "\nvalue = " );
	outA.write( valueE );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_RefDistance::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	bool tL = inA.isText();
	if( tL ) inA.expect( "id1 =" );
	inA.read( id1E );
	if( tL ) inA.expect( "id2 =" );
	inA.read( id2E );
	if( tL ) inA.expect( "value =" );
	inA.read( valueE );
	return inA;
}

float vde_RefDistance::distance( const egp_SpatialGraph& graphA ) const
{
	const ets_Float3DVec* p1L = nullptr;
	const ets_Float3DVec* p2L = nullptr;
	// The search ends as soon as both nodes are known. If id1E equals id2E, the second branch is
	// never reached, p2L stays null and the result is -1 even when the id exists.
	for( int32 iL = 0; iL < graphA.nodeCount() && ( p1L == nullptr || p2L == nullptr ); iL++ )
	{
		const egp_SpatialNode& nL = graphA.node( iL );
		if( nL.idE == id1E )
		{
			// Later nodes with the same id do not replace the first: with ids 5, 7, 5 and the pair
			// 5 and 7, nodes 0 and 1 are measured.
			if( p1L == nullptr ) p1L = &nL.posE;
		}
		else if( nL.idE == id2E && p2L == nullptr )
		{
			p2L = &nL.posE;
		}
	}
	if( p1L == nullptr || p2L == nullptr ) return -1.0f;
	return float( ( *p1L - *p2L ).norm() );
}

// ---------------------------------------------------------------- vde_LinearPoseEstimator

ebs_Object& vde_LinearPoseEstimator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_LinearPoseEstimator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_LinearPoseEstimator& >( objectA ) );
}

const ebs_ClassId& vde_LinearPoseEstimator::classId() const { return vde_classIdArrG[ vde_LinearPoseEstimator_ID & 0xFFF ]; }

esm_OutStream& vde_LinearPoseEstimator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "ref graph = " );
	refGraphE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_LinearPoseEstimator::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "ref graph =" );
	refGraphE.read( inA );
	return inA;
}

void vde_LinearPoseEstimator::process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const
{
	const char* sigL = "void vde_LinearPoseEstimator::process( const egp_SpatialGraph& graphA, ets_Float3DMat& outPoseMatA ) const";
	// refGraphE can hold objects of other classes, so both its presence and its class are tested
	// before the cast.
	if( refGraphE.isEmpty() ) throw ert_Error( "%s:\nref graph missing", sigL );
	if( !refGraphE->isKindOf( egp_classIdArrG[ egp_SpatialGraph_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\nref graph is not a spatial graph ('%s')", sigL, refGraphE->classId().nameE );
	outPoseMatA = egp_rigidAlt( static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() ), graphA ).mat;
	// The rows of a scaled rotation all have the scale as their length, so the first row is
	// enough. A first row of 1.2, 1.6, 0 has length 2 and becomes 0.6, 0.8, 0.
	const double sL = std::sqrt( double( outPoseMatA.a11 ) * outPoseMatA.a11 + double( outPoseMatA.a12 ) * outPoseMatA.a12 +
	                             double( outPoseMatA.a13 ) * outPoseMatA.a13 );
	// A zero first row leaves the matrix as it is and avoids the division by zero.
	if( sL > 0.0 ) outPoseMatA *= float( 1.0 / sL );
}

// ---------------------------------------------------------------- vde_StdGraphMerger

vde_StdGraphMerger& vde_StdGraphMerger::operator=( const vde_StdGraphMerger& mA )
{
	useUnmatched1E = mA.useUnmatched1E;
	useUnmatched2E = mA.useUnmatched2E;
	matBalanceE = mA.matBalanceE;
	nodeBalanceE = mA.nodeBalanceE;
	return *this;
}

ebs_Object& vde_StdGraphMerger::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_StdGraphMerger::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vde_StdGraphMerger& >( objectA ) );
}

bool vde_StdGraphMerger::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( classId() ) ) return false;
	const vde_StdGraphMerger& mL = static_cast< const vde_StdGraphMerger& >( objectA );
	// The balances are compared exactly, without a tolerance.
	return useUnmatched1E == mL.useUnmatched1E && useUnmatched2E == mL.useUnmatched2E && matBalanceE == mL.matBalanceE &&
	       nodeBalanceE == mL.nodeBalanceE;
}

const ebs_ClassId& vde_StdGraphMerger::classId() const { return vde_classIdArrG[ vde_StdGraphMerger_ID & 0xFFF ]; }

esm_OutStream& vde_StdGraphMerger::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "use unmatched 1 = " );
	outA.write( useUnmatched1E );
	if( tL ) outA.write( "\nuse unmatched 2 = " );
	outA.write( useUnmatched2E );
	if( tL ) outA.write( "\nmat balance =     " );
	outA.write( matBalanceE );
	if( tL ) outA.write( "\nnode balance =    " );
	outA.write( nodeBalanceE );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_StdGraphMerger::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// Binary data must hold all four values in this order. In text a label may be absent, and its
	// field then keeps the value it had before the call.
	if( !inA.isText() )
	{
		inA.read( useUnmatched1E );
		inA.read( useUnmatched2E );
		inA.read( matBalanceE );
		inA.read( nodeBalanceE );
		return inA;
	}
	if( inA.tryRead( "use unmatched 1 =" ) ) inA.read( useUnmatched1E );
	if( inA.tryRead( "use unmatched 2 =" ) ) inA.read( useUnmatched2E );
	if( inA.tryRead( "mat balance =" ) ) inA.read( matBalanceE );
	if( inA.tryRead( "node balance =" ) ) inA.read( nodeBalanceE );
	return inA;
}

void vde_StdGraphMerger::merge( const egp_SpatialGraph& graph1A, const egp_SpatialGraph& graph2A, egp_SpatialGraph& outGraphA ) const
{
	// the inputs are read in full before the output is touched, so an input may be the output
	std::map< int32, int32 > first1L, first2L;
	// Running from the last node to the first lets the lowest index overwrite the others, so a
	// repeated id stands for its first node.
	for( int32 iL = graph1A.nodeCount() - 1; iL >= 0; iL-- ) first1L[ graph1A.node( iL ).idE ] = iL;
	for( int32 iL = graph2A.nodeCount() - 1; iL >= 0; iL-- ) first2L[ graph2A.node( iL ).idE ] = iL;
	std::vector< std::pair< int32, ets_Float3DVec > > nodesL;
	const float wL = nodeBalanceE;
	for( int32 iL = 0; iL < graph1A.nodeCount(); iL++ )
	{
		const egp_SpatialNode& nL = graph1A.node( iL );
		auto itL = first2L.find( nL.idE );
		if( itL != first2L.end() )
		{
			// With a balance of 0.25, x values of 10 and 20 blend to 12.5; 0 keeps the first
			// graph's position and 1 takes the second's.
			ets_Float3DVec aL = nL.posE, bL = graph2A.node( itL->second ).posE;
			aL *= 1.0f - wL;
			bL *= wL;
			nodesL.emplace_back( nL.idE, aL + bL );
		}
		else if( useUnmatched1E )
			nodesL.emplace_back( nL.idE, nL.posE );
	}
	if( useUnmatched2E )
	{
		// These nodes follow those of the first graph, in their own order. An id repeated within
		// graph2A is kept as often as it occurs.
		for( int32 iL = 0; iL < graph2A.nodeCount(); iL++ )
		{
			const egp_SpatialNode& nL = graph2A.node( iL );
			if( first1L.find( nL.idE ) == first1L.end() ) nodesL.emplace_back( nL.idE, nL.posE );
		}
	}
	vde_setMergedGraph( graph1A.principalMatE, graph2A.principalMatE, matBalanceE, nodesL, outGraphA );
}

void vde_setMergedGraph( const ets_Float3DMat& m1A, const ets_Float3DMat& m2A, float matBalanceA,
                         const std::vector< std::pair< int32, ets_Float3DVec > >& nodesA, egp_SpatialGraph& outA )
{
	// The matrices are copied before clear() because m1A or m2A may refer to the principal matrix
	// of outA, as happens when merge writes into one of its inputs.
	ets_Float3DMat m1L = m1A, m2L = m2A;
	m1L *= 1.0f - matBalanceA;
	m2L *= matBalanceA;
	outA.clear();
	outA.principalMatE = m1L + m2L;
	for( const auto& pL : nodesA )
	{
		egp_SpatialNode& nL = static_cast< egp_SpatialNode& >( outA.addNode() );
		nL.idE = pL.first;
		nL.posE = pL.second;
	}
}
