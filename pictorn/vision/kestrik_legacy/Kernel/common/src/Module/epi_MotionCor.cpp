/*
 * Predicts where a graph's nodes will lie in the next frame, lets a wrapped tracking module refine
 * them and learns the motion from its result. For each frame, inProcess() checks the carrier,
 * snapshots the incoming graph and shifts its nodes, runs the tracker, checks the returned
 * carrier, then measures new momenta and updates the image info. epi_MotionCorState keeps the
 * snapshot, momenta, times and frame count between frames, so frames must arrive in sequence.
 */
#include "epi_MotionCor.h"

#include <cmath>

#include "ebs_Scalars.h"
#include "egp_Init.h"
#include "eim_ImageInfo.h"
#include "eim_Init.h"
#include "epi_CommonDCR.h"
#include "epi_Init.h"
#include "epi_ModuleForms.h"
#include "ert_Error.h"
#include "ets_Shapes.h"

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return epi_classIdArrG[ idA & 0xFFF ]; }

	// below this the collective fit has no unique linear part (nodes on one line, a single node)
	const double MIN_SPREAD_DET = 1e-9;
}

// ---------------------------------------------------------------- epi_MotionCorState

const ebs_ClassId& epi_MotionCorState::classId() const { return cid( epi_MotionCorState_ID ); }

ebs_Object& epi_MotionCorState::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& epi_MotionCorState::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const epi_MotionCorState& >( objectA ) );
}

epi_MotionCorState& epi_MotionCorState::operator=( const epi_MotionCorState& stateA )
{
	if( &stateA == this ) return *this;
	seqCountE = stateA.seqCountE;
	timeE = stateA.timeE;
	timeQE = stateA.timeQE;
	timeRE = stateA.timeRE;
	inSpatialGraphE = stateA.inSpatialGraphE;
	momentumArrE = stateA.momentumArrE;
	prevPosArrE = stateA.prevPosArrE;
	return *this;
}

// Count and times stay. Whoever empties the arrays must also zero seqCountE, as
// epi_MotionCor::clear() does through reset(): with a count of 2 or more, applyMomenta() would
// reject the next non-empty graph, because the momentum array has size 0.
void epi_MotionCorState::clear()
{
	inSpatialGraphE.clear();
	momentumArrE.clear();
	prevPosArrE.clear();
}

esm_OutStream& epi_MotionCorState::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	const bool textL = outA.isText();
	if( textL ) outA.write( "seq count =        " );
	outA.write( seqCountE );
	if( textL ) outA.write( "\ntime =             " );
	outA.write( timeE );
	if( textL ) outA.write( "\ntime Q =           " );
	outA.write( timeQE );
	if( textL ) outA.write( "\ntime R =           " );
	outA.write( timeRE );
	if( textL ) outA.write( "\nin spatial graph = " );
	inSpatialGraphE.write( outA );
	if( textL ) outA.write( "\nmomentum arr =     " );
	momentumArrE.write( outA );
	if( textL ) outA.write( "\n" );
	return outA;
}

esm_InStream& epi_MotionCorState::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	const bool textL = inA.isText();
	if( textL ) inA.expect( "seq count =" );
	inA.read( seqCountE );
	if( textL ) inA.expect( "time =" );
	inA.read( timeE );
	if( textL ) inA.expect( "time Q =" );
	inA.read( timeQE );
	if( textL ) inA.expect( "time R =" );
	inA.read( timeRE );
	if( textL ) inA.expect( "in spatial graph =" );
	inSpatialGraphE.read( inA );
	if( textL ) inA.expect( "momentum arr =" );
	momentumArrE.read( inA );
	// updateMomenta() fills this array with the snapshot's positions, so the streamed graph is
	// enough to rebuild it.
	prevPosArrE.size( inSpatialGraphE.nodeCount() );
	for( int32 iL = 0; iL < inSpatialGraphE.nodeCount(); iL++ ) prevPosArrE[ iL ] = inSpatialGraphE.node( iL ).posE;
	return inA;
}

// ---------------------------------------------------------------- epi_MotionCor

const ebs_ClassId& epi_MotionCor::classId() const { return cid( epi_MotionCor_ID ); }

ebs_Object& epi_MotionCor::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& epi_MotionCor::operator=( const ebs_Object& objectA )", objectA, classId() );
	return operator=( static_cast< const epi_MotionCor& >( objectA ) );
}

// stateE is left out: a copy-constructed module starts with a frame count of 0, while a module
// assigned to keeps the motion it has measured so far.
epi_MotionCor& epi_MotionCor::operator=( const epi_MotionCor& corA )
{
	if( &corA == this ) return *this;
	epi_Module::copy( corA );
	inImageInfoIdE = corA.inImageInfoIdE;
	outImageInfoIdE = corA.outImageInfoIdE;
	inGraphIdE = corA.inGraphIdE;
	outGraphIdE = corA.outGraphIdE;
	selectGroupMaskE = corA.selectGroupMaskE;
	factorE = corA.factorE;
	useTimeStampsE = corA.useTimeStampsE;
	estimateCollectiveMotionE = corA.estimateCollectiveMotionE;
	processModuleE = corA.processModuleE;
	return *this;
}

void epi_MotionCor::clear()
{
	processModuleE = ebs_ObjectFRef();
	stateE.clear();
	reset();
}

// A count of 0 makes the next two frames run unshifted. The old graph and momenta may stay, as the
// first of these frames overwrites the graph and the second the momenta before they are used.
void epi_MotionCor::reset()
{
	stateE.seqCountE = 0;
	stateE.timeE = stateE.timeQE = stateE.timeRE = 0.0;
}

// Runs before and after the tracker, because the tracker's output replaces the carrier and could
// lack an item or hold another type of graph.
void epi_MotionCor::checkDCR() const
{
	epi_CommonDCR& dcrL = commonDCR();
	epi_requireItem( dcrL, inImageInfoIdE, "void epi_MotionCor::initDCR() const: input image info '%s' not found in data carrier" );
	if( outImageInfoIdE != inImageInfoIdE && outImageInfoIdE != epi_UNUSED ) dcrL.set( outImageInfoIdE, dcrL.get( inImageInfoIdE ) );
	epi_requireItem( dcrL, inGraphIdE, "void epi_MotionCor::initDCR() const: input graph '%s' not found in data carrier" );
	const ebs_Object& gL = dcrL.get( inGraphIdE );
	if( gL.classId().idE == egp_RawGraph_ID || !gL.isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
		throw ert_Error( "void epi_MotionCor::initDCR() const: cannot determine node positions from input RAW graph" );
	if( outGraphIdE != inGraphIdE )
		throw ert_Error( "void epi_MotionCor::initDCR() const: cannot write result to graph object of type '%s'", epi_name( outGraphIdE ) );
}

void epi_MotionCor::inProcess() const
{
	checkDCR();
	applyMomenta();
	// The cast gives null for a null object as well as for one that is not a module, so one test
	// below covers both and the inaccessible reference.
	epi_Module* moduleL = processModuleE.isAccessible() ? dynamic_cast< epi_Module* >( processModuleE.object() ) : nullptr;
	if( moduleL == nullptr ) throw ert_Error( "void epi_MotionCor::inProcess() const: cannot do motion correction, no tracking module accessible " );
	moduleL->in( commonDCR() );
	// The carrier's content is the tracker's from here on, so the helpers below look the graph up
	// by id again.
	commonDCR() = moduleL->out();
	checkDCR();
	updateMomenta();
	updateImageInfo();
}

void epi_MotionCor::applyMomenta() const
{
	egp_SpatialGraph& gL = commonDCR().spatialGraph( inGraphIdE );
	// Taken before the shift, so that the next momentum is the whole displacement and not just the
	// tracker's correction. A node that comes in at x = 10, is shifted to 12 and tracked to 13
	// gets 0.9 * 3 = 2.7 with the default factor, not 0.9.
	stateE.inSpatialGraphE = gL;
	if( useTimeStampsE ) stateE.timeE = commonDCR().imageInfo( inImageInfoIdE ).acquisitionTimeE.secondsE;
	// The first frame has nothing to compare with and the second measures the first momenta, so
	// the third is the first to be shifted.
	if( stateE.seqCountE < 2 ) return;
	if( gL.nodeCount() != stateE.momentumArrE.size() )
		throw ert_Error( "epi_MotionCor::applyMomenta(): incoming graph has %d nodes, but size of stored momentum array is %d ", gL.nodeCount(),
		                 stateE.momentumArrE.size() );
	double kL = 1.0;
	// A momentum spans the time from timeRE to timeQE and is stretched to the time from timeQE to
	// timeE. Times of 0, 0.04 and 0.12 give kL = 0.08 / 0.04 = 2. Unless both gaps are positive kL
	// stays 1, which also rules out a division by zero.
	if( useTimeStampsE && stateE.timeE > stateE.timeQE && stateE.timeQE > stateE.timeRE )
		kL = ( stateE.timeE - stateE.timeQE ) / ( stateE.timeQE - stateE.timeRE );
	for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
	{
		// The mask limits the shift alone: nodes outside it still get momenta and still count in
		// collectiveMotion().
		if( !gL.node( iL ).groupBFE.intersects( selectGroupMaskE ) ) continue;
		const ets_Float3DVec& mL = stateE.momentumArrE[ iL ];
		ets_Float3DVec& pL = gL.node( iL ).posE;
		pL = ets_Float3DVec( float( pL.x + kL * mL.x ), float( pL.y + kL * mL.y ), float( pL.z + kL * mL.z ) );
	}
}

void epi_MotionCor::updateMomenta() const
{
	const egp_SpatialGraph& gL = commonDCR().spatialGraph( inGraphIdE );
	if( stateE.seqCountE > 0 )
	{
		// Names the raw graph's comparison on purpose: positions differ as soon as the tracker
		// moves a node and must not decide here. Equal topology is what allows pairing nodes by
		// index below.
		if( !stateE.inSpatialGraphE.egp_RawGraph::operator==( gL ) ) throw ert_Error( "epi_MotionCor::updateMomenta(): graph in DCR has new topology " );
		stateE.momentumArrE.size( gL.nodeCount() );
		stateE.prevPosArrE.size( gL.nodeCount() );
		for( int32 iL = 0; iL < gL.nodeCount(); iL++ )
		{
			const ets_Float3DVec& qL = stateE.inSpatialGraphE.node( iL ).posE;
			const ets_Float3DVec& pL = gL.node( iL ).posE;
			stateE.momentumArrE[ iL ] = ets_Float3DVec( factorE * ( pL.x - qL.x ), factorE * ( pL.y - qL.y ), factorE * ( pL.z - qL.z ) );
			stateE.prevPosArrE[ iL ] = qL;
		}
		if( estimateCollectiveMotionE ) collectiveMotion();
	}
	else
	{
		stateE.momentumArrE.size( gL.nodeCount() );
		stateE.prevPosArrE.size( gL.nodeCount() );
	}
	// timeRE has to take over timeQE before that is overwritten; the two then hold the times of
	// the last two finished frames.
	stateE.timeRE = stateE.timeQE;
	stateE.timeQE = stateE.timeE;
	if( stateE.seqCountE < 3 ) stateE.seqCountE++;
}

// Replaces the single momenta by a common smooth field, the least squares fit of momentum = A *
// (position - mean position) + mean momentum in x and y; z gets its mean alone. The momenta
// already contain factorE, so it must not be applied again.
void epi_MotionCor::collectiveMotion() const
{
	ets_Float3DVecArr& mA = stateE.momentumArrE;
	const ets_Float3DVecArr& pA = stateE.prevPosArrE;
	const int32 nL = mA.size();
	if( nL == 0 ) return;
	double mxL = 0, myL = 0, mzL = 0, pxL = 0, pyL = 0, pzL = 0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		mxL += mA[ iL ].x, myL += mA[ iL ].y, mzL += mA[ iL ].z;
		pxL += pA[ iL ].x, pyL += pA[ iL ].y, pzL += pA[ iL ].z;
	}
	mxL /= nL, myL /= nL, mzL /= nL, pxL /= nL, pyL /= nL, pzL /= nL;
	double sxxL = 0, sxyL = 0, syyL = 0, sxmxL = 0, sxmyL = 0, symxL = 0, symyL = 0;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const double dxL = pA[ iL ].x - pxL, dyL = pA[ iL ].y - pyL, cmxL = mA[ iL ].x - mxL, cmyL = mA[ iL ].y - myL;
		sxxL += dxL * dxL, sxyL += dxL * dyL, syyL += dyL * dyL;
		sxmxL += dxL * cmxL, sxmyL += dxL * cmyL, symxL += dyL * cmxL, symyL += dyL * cmyL;
	}
	// collinear nodes or a single node: no linear part, the mean translation alone
	double a11L = 0, a12L = 0, a21L = 0, a22L = 0;
	const double detL = sxxL * syyL - sxyL * sxyL;
	// The bound grows with the spread as the determinant does, so the graph's scale does not
	// matter. Four nodes at (+-1, +-1) give 16 against 64e-9 and get a linear part. Two nodes at x
	// = -1 and 1 give 0, and their x momenta of 0.9 and 1.8 both become 1.35.
	if( std::fabs( detL ) > MIN_SPREAD_DET * ( sxxL + syyL ) * ( sxxL + syyL ) && detL != 0.0 )
	{
		const double qL = 1.0 / detL;
		a11L = ( sxmxL * syyL - sxyL * symxL ) * qL;
		a12L = ( sxxL * symxL - sxyL * sxmxL ) * qL;
		a21L = ( sxmyL * syyL - sxyL * symyL ) * qL;
		a22L = ( sxxL * symyL - sxmyL * sxyL ) * qL;
	}
	for( int32 iL = 0; iL < nL; iL++ )
	{
		const double dxL = pA[ iL ].x - pxL, dyL = pA[ iL ].y - pyL;
		mA[ iL ] = ets_Float3DVec( float( a11L * dxL + a12L * dyL + mxL ), float( a21L * dxL + a22L * dyL + myL ), float( mzL ) );
	}
}

void epi_MotionCor::updateImageInfo() const
{
	if( outImageInfoIdE == epi_UNUSED ) return;
	const egp_SpatialGraph& gL = commonDCR().spatialGraph( inGraphIdE );
	if( !commonDCR().contains( outImageInfoIdE ) ) commonDCR().set( outImageInfoIdE, eim_cid( eim_ImageInfo_ID ) );
	eim_ImageInfo& infoL = commonDCR().imageInfo( outImageInfoIdE );
	// The mask has all 32 bits set, so selectGroupMaskE does not narrow the box. With equal input
	// and output ids this overwrites the box of the input's image info.
	infoL.boundingBoxE = gL.boundingBox( 0xFFFFFFFFu );
	infoL.boundingPolygonE = gL.convexHull();
}

// Settings are streamed but stateE is not, so the motion history does not travel with the module.
esm_OutStream& epi_MotionCor::write( esm_OutStream& outA ) const
{
	epi_Module::write( outA );
	const bool textL = outA.isText();
	if( textL ) outA.write( "epi_MotionCor version =  " );
	ebs_Version( 203 ).write( outA );
	if( textL ) outA.write( "\n" );
	epi_writeId( outA, "in image info id =       ", inImageInfoIdE );
	epi_writeId( outA, "out image info id =      ", outImageInfoIdE );
	epi_writeId( outA, "in graph id =            ", inGraphIdE );
	epi_writeId( outA, "out graph id =           ", outGraphIdE );
	if( textL ) outA.write( "select group mask =      " );
	selectGroupMaskE.write( outA );
	if( textL ) outA.write( "\nfactor =                 " );
	outA.write( factorE );
	if( textL ) outA.write( "\nuse time stamps = " );
	outA.write( useTimeStampsE );
	if( textL ) outA.write( "\nestimate collective motion = " );
	outA.write( estimateCollectiveMotionE );
	if( textL ) outA.write( "\nprocess module =         " );
	processModuleE.write( outA );
	if( textL ) outA.write( "\n" );
	epi_writeEndOf( outA, classId() );
	return outA;
}

esm_InStream& epi_MotionCor::read( esm_InStream& inA )
{
	epi_Module::read( inA );
	const bool textL = inA.isText();
	if( textL )
	{
		inA.expect( "epi_MotionCor" );
		inA.expect( "version =" );
	}
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 203 ).checkNewer( versionL, classId() );
	epi_readId( inA, "in image info id =", inImageInfoIdE );
	epi_readId( inA, "out image info id =", outImageInfoIdE );
	epi_readId( inA, "in graph id =", inGraphIdE );
	epi_readId( inA, "out graph id =", outGraphIdE );
	if( textL ) inA.expect( "select group mask =" );
	selectGroupMaskE.read( inA );
	// Older streams hold a mode here; it is read to move past it and then dropped.
	if( versionL.valueE < 203 )
	{
		epi_MotionCorMode modeL;
		epi_readEnum( inA, "motion correction mode =", modeL );
	}
	if( textL ) inA.expect( "factor =" );
	inA.read( factorE );
	if( textL ) inA.expect( "use time stamps =" );
	inA.read( useTimeStampsE );
	estimateCollectiveMotionE = false;
	if( versionL.valueE >= 201 )
	{
		if( textL ) inA.expect( "estimate collective motion =" );
		inA.read( estimateCollectiveMotionE );
	}
	// A version 200 stream thus has the mode, no collective flag and the old form of reference; a
	// 203 stream has the flag and the current form.
	if( versionL.valueE >= 202 )
	{
		if( textL ) inA.expect( "process module =" );
		processModuleE.read( inA );
	}
	else
	{
		if( textL ) inA.expect( "process module" );
		epi_readOldFileRef( inA, processModuleE );
	}
	if( textL ) inA.tryRead( "#### END OF epi_MotionCor ####" );
	return inA;
}
