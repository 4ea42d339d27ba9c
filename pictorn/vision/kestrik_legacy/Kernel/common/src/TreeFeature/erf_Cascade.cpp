/*
 * Evaluates, converts and stores features made of other features, either as a cascade whose stages
 * must all pass or as a binary tree of threshold nodes. The image calls wrap the activity of a
 * single feature in a lambda and hand it to cascade() or evaluate(), which decide by activity
 * minus threshold. A cascade becomes a tree as a chain of upper children, and erf_CascadeFeature
 * can be filled back from such a chain. Feature and threshold arrays run in parallel, with a
 * cached inverse count that has to follow their size. Each read() takes the fields in the order in
 * which write() puts them.
 */
#include "erf_Cascade.h"

#include <algorithm>
#include <cmath>

#include "eim_NumImages.h"
#include "erf_Init.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// The array holds plain objects and the cast is unchecked; it relies on stages being appended
	// as features or checked by checkStages() after reading.
	const erf_Feature& stageOf( const ebs_ObjectArr& arrA, int32 indexA ) { return static_cast< const erf_Feature& >( arrA.object( indexA ) ); }

	// An empty array gives 0 instead of a division by zero.
	float inverseCount( const ebs_ObjectArr& arrA ) { return arrA.size() < 1 ? 0.0f : 1.0f / float( arrA.size() ); }

	// the cascade rule over the stages; activityA( stage ) gives the stage's activity
	template< class F > float cascade( const ebs_ObjectArr& arrA, const ebs_FloatArr& thrA, float invCountA, F activityA )
	{
		const int32 nL = arrA.size();
		// Without stages nothing can reject, so the result is the full 1.0.
		if( nL == 0 ) return 1.0f;
		// Starting at -nL puts an early exit below zero as long as the margins so far add up to
		// less than nL. With 4 stages and margins 0.2 and -0.1 the second stage ends the loop with
		// ( -4 + 0.2 - 0.1 ) * 0.25 * 0.5 = -0.4875.
		float accL = -float( nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			float dL = activityA( stageOf( arrA, iL ) ) - thrA[ iL ];
			accL += dL;
			// The first stage below its threshold ends the evaluation, so later stages cost
			// nothing; a margin of exactly 0 still passes.
			if( dL < 0.0f ) return accL * invCountA * 0.5f;
		}
		// Takes the offset out again once all stages have passed, which leaves half the mean
		// margin: 4 stages with 0.2 each give 0.8 * 0.25 * 0.5 = 0.1.
		accL += float( nL );
		return accL * invCountA * 0.5f;
	}

	// after reading: one threshold per stage, and every stage a feature
	void checkStages( esm_InStream& inA, const char* signatureA, const ebs_ObjectArr& arrA, const ebs_FloatArr& thrA )
	{
		// cascade() indexes thrA by the stage number, so a different length would make it read a
		// wrong or missing threshold.
		if( thrA.size() != arrA.size() ) inA.error( "%s: thr arr holds %i values for %i features", signatureA, thrA.size(), arrA.size() );
		erf_checkFeatureArr( inA, signatureA, arrA );
	}

	// Both arrays grow together here, which keeps index i of one belonging to index i of the
	// other. The caller still has to refresh its inverse count.
	void appendStage( ebs_ObjectArr& arrA, ebs_FloatArr& thrA, const erf_Feature& featureA, float thrValueA )
	{
		arrA.append() = featureA;
		thrA.append( thrValueA );
	}

	// every stage painted into its own cell of a grid
	void paintGrid( const ebs_ObjectArr& arrA, int32 wA, int32 hA, eim_FloatImage& imageA )
	{
		const int32 nL = arrA.size();
		// One more than the whole part of the root, so the columns are at least 1 and the division
		// below is valid for an empty array. 5 stages give 3 columns and ( 5 + 2 ) / 3 = 2 rows.
		const int32 colsL = int32( std::floor( std::sqrt( double( nL ) ) ) ) + 1;
		const int32 rowsL = ( nL + colsL - 1 ) / colsL;
		// The gap comes from the width alone and is used in both directions: a patch 24 wide gets
		// 3 pixels, and one narrower than 8 gets 1.
		const int32 gapL = wA < 8 ? 1 : wA / 8;
		const int32 cellWL = wA + gapL, cellHL = hA + gapL;
		imageA.size( colsL * cellWL, rowsL * cellHL );
		// Gaps and cells without a stage keep this 0, as the loop writes only the stage images.
		imageA.fill( 0.0f );
		eim_FloatImage stageL;
		for( int32 iL = 0; iL < nL; iL++ )
		{
			stageOf( arrA, iL ).paint( stageL );
			// Cells fill row by row: with 3 columns stage 4 goes to column 1 of row 1.
			imageA.copy( ( iL % colsL ) * cellWL, ( iL / colsL ) * cellHL, stageL );
		}
	}

	// Labels exist in text streams only. A binary stream holds the bare values, so nothing may be
	// consumed there.
	void expectKey( esm_InStream& inA, const char* keyA )
	{
		if( inA.isText() ) inA.expect( keyA );
	}

	// "patch width =  " and "patch height = ", each on a line of its own after the item before
	void writePatchSize( esm_OutStream& outA, int32 wA, int32 hA )
	{
		if( outA.isText() ) outA.write( "\npatch width =  " );
		outA.write( wA );
		if( outA.isText() ) outA.write( "\npatch height = " );
		outA.write( hA );
	}

	void readPatchSize( esm_InStream& inA, int32& wA, int32& hA )
	{
		expectKey( inA, "patch width =" );
		inA.read( wA );
		expectKey( inA, "patch height =" );
		inA.read( hA );
	}

	// the assignment from any object: the own class, else the one class converted from
	template< class SelfT, class FromT >
	ebs_Object& assignOrConvert( SelfT& selfA, const ebs_Object& objectA, uint32 fromIdA, const char* signatureA )
	{
		// Objects of derived classes are accepted as well and are assigned through their SelfT
		// part.
		if( objectA.isKindOf( selfA.classId() ) ) return selfA.assign( static_cast< const SelfT& >( objectA ) );
		// A fromIdA of 0 means that there is no second class. The line is still compiled in that
		// case, so such callers pass their own class as FromT.
		if( fromIdA != 0 && objectA.isKindOf( erf_cid( fromIdA ) ) ) return selfA = static_cast< const FromT& >( objectA );
		// Has to leave by an exception, since no value is returned after it.
		ebs_throwCannotConvert( signatureA, objectA, selfA.classId() );
	}
}

// ---------------------------------------------------------------- erf_CascadeFeature

const ebs_ClassId& erf_CascadeFeature::classId() const { return erf_cid( erf_CascadeFeature_ID ); }

ebs_Object& erf_CascadeFeature::operator=( const ebs_Object& objectA )
{
	return assignOrConvert< erf_CascadeFeature, erf_TreeFeature >( *this, objectA, erf_TreeFeature_ID, "ebs_Object& erf_CascadeFeature::operator=( const ebs_Object& objectA ) " );
}

// Copies the three stage arrays, leaves the reference data to assignReference(), and computes the
// inverse count from the new array.
erf_CascadeFeature& erf_CascadeFeature::assign( const erf_CascadeFeature& featureA )
{
	if( this == &featureA ) return *this;
	featureArrE = featureA.featureArrE;
	thrArrE = featureA.thrArrE;
	slpArrE = featureA.slpArrE;
	assignReference( featureA );
	invCountE = inverseCount( featureArrE );
	return *this;
}

// Keeps only the chain of upper children from the root: a root A with upper child B and lower
// child C becomes the stages A, B. The slopes are 0, as nodes hold none. The walk ends at a
// missing child or at the first node without a feature.
erf_CascadeFeature& erf_CascadeFeature::operator=( const erf_TreeFeature& treeA )
{
	// append() adds to what is there, so the old stages have to go first.
	clear();
	assignReference( treeA );
	for( const erf_NodeFeature* nL = &treeA.rootE; nL != nullptr && nL->hasFeature(); nL = nL->upper() )
		append( nL->feature(), nL->thresholdE, 0.0f );
	return *this;
}

bool erf_CascadeFeature::operator==( const ebs_Object& objectA ) const
{
	// Compares the exact class, not the kind, so an object of a derived class with its own id is
	// unequal. The cast below relies on this test.
	if( objectA.classId().idE != classId().idE ) return false;
	const erf_CascadeFeature& fL = static_cast< const erf_CascadeFeature& >( objectA );
	return featureArrE == fL.featureArrE && thrArrE == fL.thrArrE && slpArrE == fL.slpArrE && sameReference( fL );
}

// Empties stages and reference points but leaves patch size and scan parameters alone; read()
// resets those itself.
void erf_CascadeFeature::clear()
{
	featureArrE.clear();
	thrArrE.size( 0 );
	slpArrE.size( 0 );
	refClusterE.size( 0 );
	refIdArrE.size( 0 );
	invCountE = 0.0f;
}

const erf_Feature& erf_CascadeFeature::stage( int32 indexA ) const { return stageOf( featureArrE, indexA ); }

// Adds to all three arrays and refreshes the inverse count. Adding to one array directly would
// leave the others, or the scaling in cascade(), out of step.
void erf_CascadeFeature::append( const erf_Feature& featureA, float thrA, float slpA )
{
	appendStage( featureArrE, thrArrE, featureA, thrA );
	slpArrE.append( slpA );
	invCountE = inverseCount( featureArrE );
}

// The cells are sized by the patch size of the cascade, not by the image a stage paints.
void erf_CascadeFeature::paint( eim_FloatImage& imageA ) const { paintGrid( featureArrE, patchWidthE, patchHeightE, imageA ); }

float erf_CascadeFeature::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const
{
	// The lambda runs once per stage until one fails; position, scale and mirror flags reach each
	// stage unchanged.
	return cascade( featureArrE, thrArrE, invCountE, [ & ]( const erf_Feature& fA ) { return fA.activity( imageA, xA, yA, scaleA, mirrorA ); } );
}

float erf_CascadeFeature::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const
{
	return cascade( featureArrE, thrArrE, invCountE, [ & ]( const erf_Feature& fA ) { return fA.activity( imageA, xA, yA, scaleA ); } );
}

esm_OutStream& erf_CascadeFeature::write( esm_OutStream& outA ) const
{
	// The qualified name calls the base version; the unqualified virtual call would come back
	// here.
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 102 );
	bool textL = outA.isText();
	if( textL ) outA.write( "feature arr = " );
	featureArrE.write( outA );
	if( textL ) outA.write( "\nthr arr =     " );
	thrArrE.write( outA );
	if( textL ) outA.write( "\nref cluster = " );
	refClusterE.write( outA );
	if( textL ) outA.write( "\nref id arr =  " );
	refIdArrE.write( outA );
	writePatchSize( outA, patchWidthE, patchHeightE );
	if( textL ) outA.write( "\npreferred scan param = " );
	scanParamE.write( outA );
	if( textL ) outA.write( "\nslp arr = " );
	slpArrE.write( outA );
	if( textL ) outA.write( "\n" );
	return outA;
}

// Accepts three layouts. Version 100 holds features, thresholds and slopes; 101 adds two fixed
// reference points with ids and the patch size; 102 replaces the fixed points by a cluster with an
// id array and adds the scan parameters. The slopes come last in all of them.
esm_InStream& erf_CascadeFeature::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& erf_CascadeFeature::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 102 );
	clear();
	// Older layouts lack some of these fields, and clear() does not touch them. Without the reset,
	// values from before the read would survive.
	patchWidthE = patchHeightE = 0;
	scanParamE = erf_ScanParam();
	expectKey( inA, "feature arr =" );
	featureArrE.read( inA );
	expectKey( inA, "thr arr =" );
	thrArrE.read( inA );
	if( versionL >= 102 )
	{
		expectKey( inA, "ref cluster =" );
		refClusterE.read( inA );
		expectKey( inA, "ref id arr =" );
		refIdArrE.read( inA );
	}
	else if( versionL == 101 )
	{
		// The two points come first and then their ids. They are turned into a cluster and an id
		// array of 2 entries each, so the size check further down holds for this layout too.
		ets_Float2DVec p0L, p1L;
		int32 id0L = 0, id1L = 0;
		expectKey( inA, "ref node pos 0 =" );
		p0L.read( inA );
		expectKey( inA, "ref node pos 1 =" );
		p1L.read( inA );
		expectKey( inA, "ref node id 0 =" );
		inA.read( id0L );
		expectKey( inA, "ref node id 1 =" );
		inA.read( id1L );
		refClusterE.append( p0L );
		refClusterE.append( p1L );
		refIdArrE.append( id0L );
		refIdArrE.append( id1L );
	}
	if( versionL >= 101 )
	{
		readPatchSize( inA, patchWidthE, patchHeightE );
	}
	if( versionL >= 102 )
	{
		expectKey( inA, "preferred scan param =" );
		scanParamE.read( inA );
	}
	expectKey( inA, "slp arr =" );
	slpArrE.read( inA );
	// Runs after the last field, so the whole record has been taken from the stream before its
	// contents are judged.
	checkStages( inA, sigL, featureArrE, thrArrE );
	// Each reference point has its id at the same index, so the two arrays must have equal length.
	if( refIdArrE.size() != refClusterE.size() )
		inA.error( "%s: ref id arr holds %i ids for %i reference points", sigL, refIdArrE.size(), refClusterE.size() );
	// Not stored in the stream, hence derived from the array just read.
	invCountE = inverseCount( featureArrE );
	return inA;
}

// ---------------------------------------------------------------- erf_LocalCascadeFeature

const ebs_ClassId& erf_LocalCascadeFeature::classId() const { return erf_cid( erf_LocalCascadeFeature_ID ); }

ebs_Object& erf_LocalCascadeFeature::operator=( const ebs_Object& objectA )
{
	return assignOrConvert< erf_LocalCascadeFeature, erf_LocalCascadeFeature >( *this, objectA, 0, "ebs_Object& erf_LocalCascadeFeature::operator=( const ebs_Object& objectA ) " );
}

// This class copies its patch size field by field, since it does not go through assignReference().
erf_LocalCascadeFeature& erf_LocalCascadeFeature::assign( const erf_LocalCascadeFeature& featureA )
{
	if( this == &featureA ) return *this;
	featureArrE = featureA.featureArrE;
	thrArrE = featureA.thrArrE;
	patchWidthE = featureA.patchWidthE;
	patchHeightE = featureA.patchHeightE;
	invCountE = inverseCount( featureArrE );
	return *this;
}

bool erf_LocalCascadeFeature::operator==( const ebs_Object& objectA ) const
{
	if( objectA.classId().idE != classId().idE ) return false;
	const erf_LocalCascadeFeature& fL = static_cast< const erf_LocalCascadeFeature& >( objectA );
	return featureArrE == fL.featureArrE && thrArrE == fL.thrArrE && patchWidthE == fL.patchWidthE && patchHeightE == fL.patchHeightE;
}

// The patch size stays, so stages appended afterwards are painted with the cells used before.
void erf_LocalCascadeFeature::clear()
{
	featureArrE.clear();
	thrArrE.size( 0 );
	invCountE = 0.0f;
}

const erf_Feature& erf_LocalCascadeFeature::stage( int32 indexA ) const { return stageOf( featureArrE, indexA ); }

// Keeps the threshold array and the inverse count in step with the features, as cascade() needs
// both.
void erf_LocalCascadeFeature::append( const erf_Feature& featureA, float thrA )
{
	appendStage( featureArrE, thrArrE, featureA, thrA );
	invCountE = inverseCount( featureArrE );
}

void erf_LocalCascadeFeature::paint( eim_FloatImage& imageA ) const { paintGrid( featureArrE, patchWidthE, patchHeightE, imageA ); }

float erf_LocalCascadeFeature::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const
{
	return cascade( featureArrE, thrArrE, invCountE, [ & ]( const erf_Feature& fA ) { return fA.activity( imageA, xA, yA, scaleA ); } );
}

esm_OutStream& erf_LocalCascadeFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	if( textL ) outA.write( "feature arr =  " );
	featureArrE.write( outA );
	if( textL ) outA.write( "\nthr arr =      " );
	thrArrE.write( outA );
	writePatchSize( outA, patchWidthE, patchHeightE );
	if( textL ) outA.write( "\n" );
	return outA;
}

// There is one layout only, so the version returned by ebs_version() is not needed to choose
// fields.
esm_InStream& erf_LocalCascadeFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	expectKey( inA, "feature arr =" );
	featureArrE.read( inA );
	expectKey( inA, "thr arr =" );
	thrArrE.read( inA );
	readPatchSize( inA, patchWidthE, patchHeightE );
	checkStages( inA, "esm_InStream& erf_LocalCascadeFeature::read( esm_InStream& inA )", featureArrE, thrArrE );
	invCountE = inverseCount( featureArrE );
	return inA;
}

// ---------------------------------------------------------------- erf_NodeFeature

namespace
{
	const char* const erf_addSigG = "void erf_NodeFeature::add( const erf_NodeFeature& nodeA )";
	const char* const erf_nodeReadSigG = "esm_InStream& erf_NodeFeature::read( esm_InStream& inA )";
}

// pathA sets the mark used by add() and evaluate(): 1 points to the upper child, -1 to the lower
// one and 0 means no mark.
erf_NodeFeature::erf_NodeFeature( const erf_Feature& featureA, float thresholdA, int32 idA, int32 pathA )
	: featureRefE( featureA ), thresholdE( thresholdA ), idE( idA ), pathE( pathA )
{
}

const ebs_ClassId& erf_NodeFeature::classId() const { return erf_cid( erf_NodeFeature_ID ); }

ebs_Object& erf_NodeFeature::operator=( const ebs_Object& objectA )
{
	return assignOrConvert< erf_NodeFeature, erf_NodeFeature >( *this, objectA, 0, "ebs_Object& erf_NodeFeature::operator=( const ebs_Object& objectA ) " );
}

// Copies the path mark and both error rates along with the links, so a copied node behaves like
// its source in add() and evaluate().
erf_NodeFeature& erf_NodeFeature::assign( const erf_NodeFeature& nodeA )
{
	if( this == &nodeA ) return *this;
	featureRefE = nodeA.featureRefE;
	thresholdE = nodeA.thresholdE;
	upperRefE = nodeA.upperRefE;
	lowerRefE = nodeA.lowerRefE;
	idE = nodeA.idE;
	pathE = nodeA.pathE;
	fprE = nodeA.fprE;
	fnrE = nodeA.fnrE;
	return *this;
}

bool erf_NodeFeature::operator==( const ebs_Object& objectA ) const
{
	if( objectA.classId().idE != classId().idE ) return false;
	const erf_NodeFeature& nL = static_cast< const erf_NodeFeature& >( objectA );
	return featureRefE == nL.featureRefE && thresholdE == nL.thresholdE && upperRefE == nL.upperRefE && lowerRefE == nL.lowerRefE && idE == nL.idE &&
	       pathE == nL.pathE && fprE == nL.fprE && fnrE == nL.fnrE;
}

// Drops the feature and both children but keeps threshold, id, path and rates. The tree classes
// assign a fresh node instead when they need a full reset.
void erf_NodeFeature::clear()
{
	featureRefE.release();
	upperRefE.release();
	lowerRefE.release();
}

// A node answers with the reference data of its own feature. Without one the base version is
// called by its qualified name, which avoids a virtual call back into this method.
const ege_Cluster2D& erf_NodeFeature::refCluster() const { return hasFeature() ? feature().refCluster() : erf_Feature::refCluster(); }
const ebs_IntArr& erf_NodeFeature::refIdArr() const { return hasFeature() ? feature().refIdArr() : erf_Feature::refIdArr(); }
int32 erf_NodeFeature::patchWidth() const { return hasFeature() ? feature().patchWidth() : erf_Feature::patchWidth(); }
int32 erf_NodeFeature::patchHeight() const { return hasFeature() ? feature().patchHeight() : erf_Feature::patchHeight(); }

// Walks down from this node and turns the margins into one value. A node without a feature accepts
// with 1.0. In an unmarked tree the value depends on the last node reached: the mean of the gains
// if it passed, its own negative margin if it failed.
template< class F > float erf_NodeFeature::evaluate( F activityA ) const
{
	if( !hasFeature() ) return 1.0f;
	if( pathE != 0 )
	{
		// a marked node: only samples following the marked path pass
		bool passesL = activityA( feature() ) >= thresholdE;
		// A sample that leaves the marked side is rejected with -1.0 at once, and the children are
		// not evaluated.
		if( ( passesL && pathE == -1 ) || ( !passesL && pathE == 1 ) ) return -1.0f;
		const erf_NodeFeature* childL = passesL ? upper() : lower();
		// A sample that stays on the path to its open end gets 1.0, whatever its margins were. If
		// the child has no mark, its own unmarked walk gives the result.
		return childL == nullptr ? 1.0f : childL->evaluate( activityA );
	}
	const erf_NodeFeature* nL = this;
	float accL = 0.0f, resultL = 0.0f;
	for( int32 depthL = 1;; depthL++ )
	{
		float dL = activityA( nL->feature() ) - nL->thresholdE;
		const erf_NodeFeature* nextL = nullptr;
		if( dL >= 0.0f )
		{
			// Only passed nodes add to the sum, but depthL counts failed ones too. Margins 0.4,
			// then -0.3 with a lower child, then 0.2 give ( 0.4 + 0.2 ) / 3 = 0.2.
			accL += dL;
			nextL = nL->upper();
			resultL = accL / float( depthL );
		}
		else
		{
			nextL = nL->lower();
			// Stands only if the walk ends here. If there is a lower child with a feature, its
			// outcome replaces this value.
			resultL = dL;
		}
		// a child without a feature ends the walk like a missing one
		if( nextL == nullptr || !nextL->hasFeature() ) break;
		nL = nextL;
	}
	// A margin can fall below -1, for example -1.4; the result is then cut to -1.
	return std::max( resultL, -1.0f );
}

float erf_NodeFeature::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const
{
	return evaluate( [ & ]( const erf_Feature& fA ) { return fA.activity( imageA, xA, yA, scaleA, mirrorA ); } );
}

float erf_NodeFeature::activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const
{
	return evaluate( [ & ]( const erf_Feature& fA ) { return fA.activity( imageA, xA, yA, scaleA ); } );
}

float erf_NodeFeature::activity( const eim_IntImage& patchA, float scaleA ) const
{
	return evaluate( [ & ]( const erf_Feature& fA ) { return fA.activity( patchA, scaleA ); } );
}

// Looks at the node itself, then at its upper subtree by recursion, and goes on along the lower
// children in the loop. The first match in that order is returned, and null if no node has the id.
const erf_NodeFeature* erf_NodeFeature::find( int32 idA ) const
{
	for( const erf_NodeFeature* nL = this; nL != nullptr; nL = nL->lower() )
	{
		if( nL->idE == idA ) return nL;
		if( nL->upper() != nullptr )
		{
			const erf_NodeFeature* fL = nL->upper()->find( idA );
			if( fL != nullptr ) return fL;
		}
	}
	return nullptr;
}

// Resets the marks in the whole subtree, after which evaluate() uses the margins again instead of
// the marked path.
void erf_NodeFeature::clearPath()
{
	pathE = 0;
	if( upper() != nullptr ) upper()->clearPath();
	if( lower() != nullptr ) lower()->clearPath();
}

// Hangs a copy of nodeA at the open end of the marked path. If the root is marked 1 and its upper
// child is marked -1 without a lower child, the new node becomes the lower child of that upper
// child. Ids must be unique in the subtree, and both throws happen before anything is changed.
void erf_NodeFeature::add( const erf_NodeFeature& nodeA )
{
	if( find( nodeA.idE ) != nullptr ) throw ert_Error( "%s:\nID %i already exists\n", erf_addSigG, nodeA.idE );
	erf_NodeFeature* budL = this;
	for( ;; )
	{
		// The loop ends at a node whose marked side is free or which has no mark; the latter leads
		// to the throw below.
		erf_NodeFeature* nextL = budL->pathE == 1 ? budL->upper() : budL->pathE == -1 ? budL->lower() : nullptr;
		if( nextL == nullptr ) break;
		budL = nextL;
	}
	// The loop stopped because this side had no child, so no existing subtree is replaced.
	if( budL->pathE == 1 ) budL->upperRefE = nodeA;
	else if( budL->pathE == -1 ) budL->lowerRefE = nodeA;
	else throw ert_Error( "%s:\npath of bud not set\n", erf_addSigG );
}

esm_OutStream& erf_NodeFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 101, true );
	bool textL = outA.isText();
	if( textL ) outA.write( "feature ref =       " );
	featureRefE.write( outA );
	if( textL ) outA.write( "\nthreshold =         " );
	outA.write( thresholdE );
	if( textL ) outA.write( "\nupper node ref = " );
	upperRefE.write( outA );
	if( textL ) outA.write( "\nlower node ref = " );
	lowerRefE.write( outA );
	if( textL ) outA.write( "\nid =   " );
	outA.write( idE );
	if( textL ) outA.write( "\npath = " );
	outA.write( pathE );
	if( textL ) outA.write( "\nfpr = " );
	outA.write( fprE );
	if( textL ) outA.write( "\nfnr = " );
	outA.write( fnrE );
	if( textL ) outA.write( "\n" );
	return outA;
}

esm_InStream& erf_NodeFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	int32 versionL = ebs_version( inA, classId(), 101, true );
	expectKey( inA, "feature ref =" );
	featureRefE.read( inA );
	expectKey( inA, "threshold =" );
	inA.read( thresholdE );
	expectKey( inA, "upper node ref =" );
	upperRefE.read( inA );
	expectKey( inA, "lower node ref =" );
	lowerRefE.read( inA );
	expectKey( inA, "id =" );
	inA.read( idE );
	expectKey( inA, "path =" );
	inA.read( pathE );
	// Layouts before 101 hold no rates, so they are set to 0 instead of keeping the values from
	// before the read.
	fprE = fnrE = 0.0f;
	if( versionL >= 101 )
	{
		expectKey( inA, "fpr =" );
		inA.read( fprE );
		expectKey( inA, "fnr =" );
		inA.read( fnrE );
	}
	// The reference is read as a general object, so its kind is tested before the node uses it as
	// a feature. An empty reference is accepted: evaluate() treats such a node as passing.
	if( !featureRefE.isEmpty() && !featureRefE.ptr()->isKindOf( erf_cid( erf_Feature_ID ) ) )
		inA.error( "%s: feature ref holds a '%s', not a feature", erf_nodeReadSigG, featureRefE.ptr()->classId().nameE );
	// The same test for the children, which the walks take to be nodes; an empty one just means
	// that there is no child on that side.
	for( const ebs_ObjectRef* rL : { &upperRefE, &lowerRefE } )
		if( !rL->isEmpty() && !rL->ptr()->isKindOf( classId() ) )
			inA.error( "%s: node ref holds a '%s', not a node", erf_nodeReadSigG, rL->ptr()->classId().nameE );
	return inA;
}

// ---------------------------------------------------------------- erf_TreeFeature

const ebs_ClassId& erf_TreeFeature::classId() const { return erf_cid( erf_TreeFeature_ID ); }

ebs_Object& erf_TreeFeature::operator=( const ebs_Object& objectA )
{
	return assignOrConvert< erf_TreeFeature, erf_CascadeFeature >( *this, objectA, erf_CascadeFeature_ID, "ebs_Object& erf_TreeFeature::operator=( const ebs_Object& objectA ) " );
}

// Copies the root node and leaves patch size and other reference data to assignReference().
erf_TreeFeature& erf_TreeFeature::assign( const erf_TreeFeature& treeA )
{
	if( this == &treeA ) return *this;
	assignReference( treeA );
	rootE = treeA.rootE;
	return *this;
}

namespace
{
	// a chain of upper children, one node per stage, marks cleared at the end
	template< class TreeT, class CascadeT > void chainStages( TreeT& treeA, const CascadeT& cascadeA )
	{
		// The mark 1 on each node makes the next add() continue on the upper side, and the stage
		// index serves as a unique id. Three stages give root 0, its upper child 1 and below that
		// 2. The tree has to be cleared first, or add() could find the ids already taken.
		for( int32 iL = 0; iL < cascadeA.size(); iL++ ) treeA.add( erf_NodeFeature( cascadeA.stage( iL ), cascadeA.thrArrE[ iL ], iL, 1 ) );
		// With the marks left in place evaluate() would return only 1.0 or -1.0 instead of a value
		// from the margins.
		treeA.rootE.clearPath();
	}

	// An empty root takes the node itself; add() would look for a place below a root that has no
	// feature.
	void addToRoot( erf_NodeFeature& rootA, const erf_NodeFeature& nodeA )
	{
		if( !rootA.hasFeature() ) rootA = nodeA;
		else rootA.add( nodeA );
	}
}

// The same stages give a different scale after the conversion: margins 0.4 and 0.2 yield 0.15 from
// cascade() but 0.3 from the root node, as the tree does not halve the mean. Slopes are not
// carried over.
erf_TreeFeature& erf_TreeFeature::operator=( const erf_CascadeFeature& cascadeA )
{
	// Also empties the root, so the first stage becomes the new root.
	clear();
	assignReference( cascadeA );
	chainStages( *this, cascadeA );
	return *this;
}

bool erf_TreeFeature::operator==( const ebs_Object& objectA ) const
{
	if( objectA.classId().idE != classId().idE ) return false;
	const erf_TreeFeature& tL = static_cast< const erf_TreeFeature& >( objectA );
	return sameReference( tL ) && rootE == tL.rootE;
}

void erf_TreeFeature::clear()
{
	clearReference();
	// Assigning a fresh node resets threshold, id, path and rates as well, which
	// erf_NodeFeature::clear() would keep.
	rootE = erf_NodeFeature();
}

void erf_TreeFeature::add( const erf_NodeFeature& nodeA ) { addToRoot( rootE, nodeA ); }

esm_OutStream& erf_TreeFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	if( textL ) outA.write( "ref cluster = " );
	refClusterE.write( outA );
	if( textL ) outA.write( "\nref id arr =  " );
	refIdArrE.write( outA );
	writePatchSize( outA, patchWidthE, patchHeightE );
	if( textL ) outA.write( "\npreferred scan param = " );
	scanParamE.write( outA );
	if( textL ) outA.write( "\nroot = " );
	// Ends the record: in text streams the node writes the closing line break itself.
	rootE.write( outA );
	return outA;
}

esm_InStream& erf_TreeFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	expectKey( inA, "ref cluster =" );
	refClusterE.read( inA );
	expectKey( inA, "ref id arr =" );
	refIdArrE.read( inA );
	readPatchSize( inA, patchWidthE, patchHeightE );
	expectKey( inA, "preferred scan param =" );
	scanParamE.read( inA );
	expectKey( inA, "root =" );
	rootE.read( inA );
	// Tested only after the root has been read, with the same rule as in the cascade: one id per
	// reference point.
	if( refIdArrE.size() != refClusterE.size() )
		inA.error( "esm_InStream& erf_TreeFeature::read( esm_InStream& inA ): ref id arr holds %i ids for %i reference points", refIdArrE.size(), refClusterE.size() );
	return inA;
}

// ---------------------------------------------------------------- erf_LocalTreeFeature

const ebs_ClassId& erf_LocalTreeFeature::classId() const { return erf_cid( erf_LocalTreeFeature_ID ); }

// Besides its own class it converts only from the local cascade; other objects end in the
// exception of assignOrConvert().
ebs_Object& erf_LocalTreeFeature::operator=( const ebs_Object& objectA )
{
	return assignOrConvert< erf_LocalTreeFeature, erf_LocalCascadeFeature >( *this, objectA, erf_LocalCascadeFeature_ID, "ebs_Object& erf_LocalTreeFeature::operator=( const ebs_Object& objectA ) " );
}

erf_LocalTreeFeature& erf_LocalTreeFeature::assign( const erf_LocalTreeFeature& treeA )
{
	if( this == &treeA ) return *this;
	patchWidthE = treeA.patchWidthE;
	patchHeightE = treeA.patchHeightE;
	rootE = treeA.rootE;
	return *this;
}

erf_LocalTreeFeature& erf_LocalTreeFeature::operator=( const erf_LocalCascadeFeature& cascadeA )
{
	// clear() sets the patch size to 0, so the sizes must be copied after it.
	clear();
	patchWidthE = cascadeA.patchWidthE;
	patchHeightE = cascadeA.patchHeightE;
	chainStages( *this, cascadeA );
	return *this;
}

bool erf_LocalTreeFeature::operator==( const ebs_Object& objectA ) const
{
	if( objectA.classId().idE != classId().idE ) return false;
	const erf_LocalTreeFeature& tL = static_cast< const erf_LocalTreeFeature& >( objectA );
	return patchWidthE == tL.patchWidthE && patchHeightE == tL.patchHeightE && rootE == tL.rootE;
}

// Unlike the local cascade, this class also drops its patch size.
void erf_LocalTreeFeature::clear()
{
	patchWidthE = patchHeightE = 0;
	rootE = erf_NodeFeature();
}

void erf_LocalTreeFeature::add( const erf_NodeFeature& nodeA ) { addToRoot( rootE, nodeA ); }

esm_OutStream& erf_LocalTreeFeature::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	bool textL = outA.isText();
	writePatchSize( outA, patchWidthE, patchHeightE );
	if( textL ) outA.write( "\nroot = " );
	rootE.write( outA );
	return outA;
}

esm_InStream& erf_LocalTreeFeature::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	// The patch size is the first field here, as this layout has no reference points or scan
	// parameters.
	readPatchSize( inA, patchWidthE, patchHeightE );
	expectKey( inA, "root =" );
	rootE.read( inA );
	return inA;
}
