#include "vde_LocalDetector.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "ebs_Init.h"
#include "eim_ByteImage.h"
#include "eim_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "ets_FloatVec.h"
#include "ets_VectorMap.h"
#include "vde_DetInfo.h"
#include "vde_Detector.h"
#include "vde_Init.h"
#include "vde_Pose.h"

namespace
{
	const ebs_ClassId& localDetectorId() { return vde_classIdArrG[ vde_LocalDetector_ID & 0xFFF ]; }

	const vde_LocalDetector* asLocalDetector( const ebs_Object* objectA )
	{
		if( objectA == nullptr || !objectA->isKindOf( localDetectorId() ) ) return nullptr;
		return static_cast< const vde_LocalDetector* >( objectA );
	}

	/** the mean pose centre of the local detectors among the objects */
	ets_Float2DVec meanPoseCenter( const ebs_ObjectCollection& collA )
	{
		ets_Float2DVec sumL( 0.0f, 0.0f );
		int32 nL = 0;
		for( int32 iL = 0; iL < collA.size(); iL++ )
		{
			const vde_LocalDetector* dL = asLocalDetector( &collA.object( iL ) );
			if( dL == nullptr ) continue;
			ets_Float2DVec pL = dL->poseCenter();
			sumL.x += pL.x;
			sumL.y += pL.y;
			nL++;
		}
		if( nL == 0 ) return sumL;
		return ets_Float2DVec( sumL.x / float( nL ), sumL.y / float( nL ) );
	}

	void replaceAll( std::string& sA, const std::string& fromA, const std::string& toA )
	{
		for( size_t posL = sA.find( fromA ); posL != std::string::npos; posL = sA.find( fromA, posL + toA.size() ) ) sA.replace( posL, fromA.size(), toA );
	}

	int32 findValue( const ebs_IntArr& arrA, int32 valueA )
	{
		for( int32 iL = 0; iL < arrA.size(); iL++ )
			if( arrA[ iL ] == valueA ) return iL;
		return -1;
	}
}

// ---------------------------------------------------------------- vde_LocalDetector

const ebs_ClassId& vde_LocalDetector::classId() const { return localDetectorId(); }

ets_Float2DVec vde_LocalDetector::poseCenter() const { return ets_Float2DVec( 0.0f, 0.0f ); }

float vde_LocalDetector::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	if( imageA.isKindOf( eim_classIdArrG[ eim_ByteImage_ID & 0xFFF ] ) )
	{
		static thread_local std::vector< const void* > activeL;
		vde_PairGuard guardL( activeL, this,
		                      "float vde_LocalDetector::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const",
		                      classId().nameE );
		return process( static_cast< const eim_ByteImage& >( imageA ), inGraphA, outGraphA );
	}
	throw ert_Error( "%s:\n%s is not handled in %s",
	                 "float vde_LocalDetector::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const",
	                 imageA.classId().nameE, classId().nameE );
}

float vde_LocalDetector::process( const eim_ByteImage& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	return process( static_cast< const eim_Image& >( imageA ), inGraphA, outGraphA );
}

// ---------------------------------------------------------------- vde_LocalDetectorSequence

ebs_Object& vde_LocalDetectorSequence::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_LocalDetectorSequence::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA != this ) sequenceE = static_cast< const vde_LocalDetectorSequence& >( objectA ).sequenceE;
	return *this;
}

const ebs_ClassId& vde_LocalDetectorSequence::classId() const { return vde_classIdArrG[ vde_LocalDetectorSequence_ID & 0xFFF ]; }

esm_OutStream& vde_LocalDetectorSequence::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	if( outA.isText() ) outA.write( "sequence = " );
	sequenceE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_LocalDetectorSequence::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "sequence =" );
	sequenceE.read( inA );
	return inA;
}

ets_Float2DVec vde_LocalDetectorSequence::poseCenter() const { return meanPoseCenter( sequenceE ); }

float vde_LocalDetectorSequence::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	egp_SpatialGraph gL( inGraphA );
	float sumL = 0.0f;
	const int32 nL = sequenceE.size();
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const vde_LocalDetector* dL = asLocalDetector( &sequenceE.object( iL ) );
		if( dL == nullptr )
			throw ert_Error( "%s:\nsequenceE[%i] is %s (must be vde_LocalDetector)", "float vde_LocalDetectorSequence::process( .... )", iL,
			                 sequenceE.object( iL ).classId().nameE );
		sumL += dL->process( imageA, gL, gL );
	}
	outGraphA = gL;
	return nL >= 1 ? sumL / float( nL ) : 0.0f;
}

// ---------------------------------------------------------------- vde_LocalDetectorPrlArr

ebs_Object& vde_LocalDetectorPrlArr::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_LocalDetectorPrlArr::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA == this ) return *this;
	const vde_LocalDetectorPrlArr& aL = static_cast< const vde_LocalDetectorPrlArr& >( objectA );
	arrE = aL.arrE;
	fusionMethodE = aL.fusionMethodE;
	return *this;
}

const ebs_ClassId& vde_LocalDetectorPrlArr::classId() const { return vde_classIdArrG[ vde_LocalDetectorPrlArr_ID & 0xFFF ]; }

esm_OutStream& vde_LocalDetectorPrlArr::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	if( outA.isText() ) outA.write( "arr =           " );
	arrE.write( outA );
	if( outA.isText() ) outA.write( "\nfusion method = " );
	fusionMethodE.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_LocalDetectorPrlArr::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101, true );
	if( inA.isText() ) inA.expect( "arr =" );
	arrE.read( inA );
	if( versionL >= 101 )
	{
		if( inA.isText() ) inA.expect( "fusion method =" );
		fusionMethodE.read( inA );
	}
	return inA;
}

ets_Float2DVec vde_LocalDetectorPrlArr::poseCenter() const
{
	if( arrE.isEmpty() || !arrE->isKindOf( ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ] ) ) return ets_Float2DVec( 0.0f, 0.0f );
	return meanPoseCenter( static_cast< const ebs_ObjectCollection& >( *arrE.ptr() ) );
}

float vde_LocalDetectorPrlArr::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	const char* sigL = "float vde_LocalDetectorPrlArr::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const";
	if( arrE.isEmpty() ) throw ert_Error( "%s:\narray is empty", sigL );
	if( !arrE->isKindOf( ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ] ) ) throw ert_Error( "%s:\nwrong array object (%s)", sigL, arrE->classId().nameE );
	const ebs_ObjectCollection& collL = static_cast< const ebs_ObjectCollection& >( *arrE.ptr() );
	const int32 nL = collL.size();
	if( nL == 0 ) throw ert_Error( "%s:\narray is empty", sigL );
	auto elementL = [ & ]( int32 iA ) -> const vde_LocalDetector&
	{
		const vde_LocalDetector* dL = asLocalDetector( &collL.object( iA ) );
		if( dL == nullptr ) throw ert_Error( "%s:\narray contains wrong detector object (%s)", sigL, collL.object( iA ).classId().nameE );
		return *dL;
	};
	egp_SpatialGraph rL;
	egp_SpatialGraph tL;
	float resultL = 0.0f;
	const ebs_String& mL = fusionMethodE;
	if( mL == "" || mL == "max conf" )
	{
		float bestL = -FLT_MAX;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			float cL = elementL( iL ).process( imageA, inGraphA, tL );
			if( cL > bestL )
			{
				rL = tL;
				bestL = cL;
			}
		}
		resultL = bestL;
	}
	else if( mL == "append nodes" )
	{
		float sumL = 0.0f;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			sumL += elementL( iL ).process( imageA, inGraphA, tL );
			if( iL == 0 )
			{
				rL = tL;
				continue;
			}
			for( int32 kL = 0; kL < tL.nodeCount(); kL++ )
				static_cast< egp_SpatialNode& >( rL.addNode() ) = tL.node( kL );
		}
		resultL = sumL / float( nL );
	}
	else if( mL == "fuse graphs" )
	{
		ets_Float3DMat matL;
		ebs_FloatArr weightL;
		float sumL = 0.0f;
		int32 usedL = 0;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			float cL = elementL( iL ).process( imageA, inGraphA, tL );
			if( !( cL > 0.0f ) ) continue;
			ets_Float3DMat partL = tL.principalMatE;
			partL *= cL;
			matL += partL;
			sumL += cL;
			usedL++;
			for( int32 kL = 0; kL < tL.nodeCount(); kL++ )
			{
				const egp_SpatialNode& nL2 = tL.node( kL );
				ets_Float3DVec pL = nL2.posE;
				pL *= cL;
				int32 atL = rL.nodeIndex( nL2.idE );
				if( atL < rL.nodeCount() && atL >= 0 )
				{
					rL.node( atL ).posE += pL;
					weightL[ atL ] += cL;
				}
				else
				{
					egp_SpatialNode& newL = static_cast< egp_SpatialNode& >( rL.addNode() );
					newL.idE = nL2.idE;
					newL.groupBFE = nL2.groupBFE;
					newL.posE = pL;
					weightL.size( rL.nodeCount(), true );
					weightL[ rL.nodeCount() - 1 ] = cL;
				}
			}
		}
		if( sumL > 0.0f ) matL *= 1.0f / sumL;
		rL.principalMatE = matL;
		for( int32 kL = 0; kL < rL.nodeCount(); kL++ ) rL.node( kL ).posE *= 1.0f / weightL[ kL ];
		resultL = usedL > 0 ? sumL / float( usedL ) : 0.0f;
		// nothing fused: keep the face's graph rather than an empty one
		if( usedL == 0 ) rL = inGraphA;
	}
	else
	{
		throw ert_Error( "%s:\nUnhandled fusion method '%s'", sigL, mL.cStr() );
	}
	if( resultL < 0.0f )
	{
		rL = inGraphA;
		resultL = 0.0f;
	}
	outGraphA = rL;
	return resultL;
}

// ---------------------------------------------------------------- vde_LocalPoseDetector

ebs_Object& vde_LocalPoseDetector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vde_LocalPoseDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA == this ) return *this;
	const vde_LocalPoseDetector& dL = static_cast< const vde_LocalPoseDetector& >( objectA );
	detectorE = dL.detectorE;
	nodeIdMapE = dL.nodeIdMapE;
	enforcePanSymmetryE = dL.enforcePanSymmetryE;
	tiltDevE = dL.tiltDevE;
	panDevE = dL.panDevE;
	return *this;
}

const ebs_ClassId& vde_LocalPoseDetector::classId() const { return vde_classIdArrG[ vde_LocalPoseDetector_ID & 0xFFF ]; }

esm_OutStream& vde_LocalPoseDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	bool tL = outA.isText();
	if( tL ) outA.write( "detector =             " );
	detectorE.write( outA );
	if( tL ) outA.write( "\nnode id map =          " );
	nodeIdMapE.write( outA );
	if( tL ) outA.write( "\nenforce pan symmetry = " );
	outA.write( enforcePanSymmetryE );
	if( tL ) outA.write( "\ntilt dev =             " );
	outA.write( tiltDevE );
	if( tL ) outA.write( "\npan dev =              " );
	outA.write( panDevE );
	if( tL ) outA.write( "\n" );
	return outA;
}

esm_InStream& vde_LocalPoseDetector::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	bool tL = inA.isText();
	if( tL ) inA.expect( "detector =" );
	detectorE.read( inA );
	if( tL ) inA.expect( "node id map =" );
	nodeIdMapE.read( inA );
	if( tL ) inA.expect( "enforce pan symmetry =" );
	inA.read( enforcePanSymmetryE );
	if( tL ) inA.expect( "tilt dev =" );
	inA.read( tiltDevE );
	if( tL ) inA.expect( "pan dev =" );
	inA.read( panDevE );
	if( !nodeIdMapE.isEmpty() && nodeIdMapE->isKindOf( ebs_classIdArrG[ ebs_IntAssoc_ID & 0xFFF ] ) )
		nodeIdMapE = idMap( static_cast< const ebs_IntAssoc& >( *nodeIdMapE.ptr() ) );
	return inA;
}

ets_Float2DVec vde_LocalPoseDetector::poseCenter() const
{
	const vde_LocalDetector* dL = asLocalDetector( detectorE.ptr() );
	ets_Float2DVec pL = dL == nullptr ? ets_Float2DVec( 0.0f, 0.0f ) : dL->poseCenter();
	if( enforcePanSymmetryE ) pL.y = 0.0f;
	return pL;
}

float vde_LocalPoseDetector::process( const eim_Image& imageA, const egp_SpatialGraph& inGraphA, egp_SpatialGraph& outGraphA ) const
{
	const vde_LocalDetector* dL = asLocalDetector( detectorE.ptr() );
	if( dL == nullptr ) throw ert_Error( "%s:\nMissing or incorrect detector object", "float vde_LocalPoseDetector::process( .... )" );
	ets_Float3DVec poseL = vde_poseVec( inGraphA.principalMatE, 0 );
	ets_Float2DVec centerL = dL->poseCenter();
	if( std::fabs( centerL.x - poseL.x ) > tiltDevE )
	{
		outGraphA = inGraphA;
		return 0.0f;
	}
	egp_SpatialGraph gL;
	float cL = -FLT_MAX;
	if( std::fabs( centerL.y - poseL.y ) <= panDevE ) cL = dL->process( imageA, inGraphA, gL );
	if( enforcePanSymmetryE && std::fabs( centerL.y + poseL.y ) <= panDevE )
	{
		egp_SpatialGraph mL( inGraphA );
		mirrorNodeIds( mL );
		float c2L = dL->process( imageA, mL, mL );
		mirrorNodeIds( mL );
		if( c2L > cL )
		{
			gL = mL;
			cL = c2L;
		}
	}
	if( cL < 0.0f )
	{
		outGraphA = inGraphA;
		return 0.0f;
	}
	outGraphA = gL;
	return cL;
}

ebs_IntArr vde_LocalPoseDetector::idMap( const ebs_IntAssoc& assocA ) const
{
	const char* sigL = "ebs_IntArr vde_LocalPoseDetector::idMap( const ebs_IntAssoc& assocA ) const";
	ebs_IntArr resultL;
	for( int32 iL = 0; iL < assocA.count(); iL++ )
	{
		std::string nameL = assocA.stringsE[ iL ]->cStr();
		if( nameL.find( "Left" ) == std::string::npos ) continue;
		if( nameL.find( "####" ) != std::string::npos ) throw ert_Error( "%s:\npartial string '####' is used as indentifyer in node registry", sigL );
		const int32 leftL = assocA.keysE[ iL ];
		std::string mirrorL = nameL;
		replaceAll( mirrorL, "Left", "####" );
		replaceAll( mirrorL, "Right", "Left" );
		replaceAll( mirrorL, "####", "Right" );
		int32 rightL = 0;
		if( !assocA.value( ebs_String( mirrorL.c_str() ), rightL ) ) continue;
		if( findValue( resultL, leftL ) < 0 )
		{
			int32 nL = resultL.size();
			resultL.size( nL + 2, true );
			resultL[ nL ] = leftL;
			resultL[ nL + 1 ] = rightL;
		}
		else if( findValue( resultL, rightL ) < 0 )
		{
			throw ert_Error( "%s:\nid mismatch (%i, %i)", sigL, leftL, rightL );
		}
	}
	return resultL;
}

void vde_LocalPoseDetector::mirrorNodeIds( egp_SpatialGraph& graphA ) const
{
	if( nodeIdMapE.isEmpty() || !nodeIdMapE->isKindOf( ebs_classIdArrG[ ebs_IntArr_ID & 0xFFF ] ) )
		throw ert_Error( "%s:\ninvalid node id map", "void vde_LocalPoseDetector::mirrorNodeIds( egp_SpatialGraph& graphA ) const" );
	const ebs_IntArr& mapL = static_cast< const ebs_IntArr& >( *nodeIdMapE.ptr() );
	for( int32 iL = 0; iL < graphA.nodeCount(); iL++ )
	{
		int32 kL = findValue( mapL, graphA.node( iL ).idE );
		// an odd-length map has no partner for its last entry
		if( kL >= 0 && ( kL ^ 1 ) < mapL.size() ) graphA.node( iL ).idE = mapL[ kL ^ 1 ];
	}
	ets_Float3DVec pL = vde_poseVec( graphA.principalMatE, 0 );
	pL.y = -pL.y;
	graphA.principalMatE = vde_poseMat( pL, 0 );
}
