/*
 * Combines features into larger ones. A sequence runs its features in order on one shared opinion
 * until one of them reports a nonzero status, and a limit on active stages can cut the run short.
 * A tree wraps a single optional root feature and keeps specs of its own. Both check the class of
 * stored objects when read from a stream, because later access casts without a check or simply
 * treats the root as absent. The evaluate overloads without an opinion use the member workE, so
 * such calls on one object must not overlap.
 */
#include "vlf_Sequence.h"

#include <algorithm>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vcf_StreamFields.h"
#include "vlf_Init.h"

namespace
{
	const ebs_ClassId& featureId() { return vlf_classIdArrG[ vlf_Feature_ID & 0xFFF ]; }
}

// The null test has to come first, since the class test already calls a method of the object.
void vlf_checkFeature( const ebs_Object* objectA, const char* signatureA )
{
	if( objectA == nullptr ) throw ert_Error( "%s:\nmissing feature", signatureA );
	if( !objectA->isKindOf( featureId() ) ) throw ert_Error( "%s:\ninvalid feature (%s); must inherit vlf_Feature", signatureA, objectA->classId().nameE );
}

// ---------------------------------------------------------------- vlf_Sequence

const ebs_ClassId& vlf_Sequence::classId() const { return vlf_classIdArrG[ vlf_Sequence_ID & 0xFFF ]; }

ebs_Object& vlf_Sequence::operator=( const ebs_Object& objectA )
{
	// Objects of derived classes are accepted too, but just the two members of this class are
	// taken over.
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vlf_Sequence::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA == this ) return *this;
	const vlf_Sequence& sL = static_cast< const vlf_Sequence& >( objectA );
	arrE = sL.arrE;
	activeSizeE = sL.activeSizeE;
	return *this;
}

esm_OutStream& vlf_Sequence::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "arr =         ", arrE );
	vcf_stream::field( outA, "active size = ", activeSizeE );
	return outA;
}

esm_InStream& vlf_Sequence::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vlf_Sequence::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "arr =", arrE );
	vcf_stream::field( inA, "active size =", activeSizeE );
	// Each element is checked once here, including for null, so that feature() can cast without
	// testing.
	for( int32 iL = 0; iL < arrE.size(); iL++ ) vlf_checkFeature( arrE.objectPtr( iL ).ptr(), sigL );
	return inA;
}

const vlf_Feature& vlf_Sequence::feature( int32 indexA ) const { return static_cast< const vlf_Feature& >( arrE.object( indexA ) ); }
vlf_Feature& vlf_Sequence::feature( int32 indexA ) { return static_cast< vlf_Feature& >( arrE.object( indexA ) ); }
// Leaves activeSizeE as it is: if it equalled the old size, the new feature is not evaluated until
// the active size is raised, for example by resetActiveStages.
void vlf_Sequence::append( const vlf_Feature& featureA ) { arrE.append() = featureA; }

// Limits the active size, which is read from a stream without a range check, to the features
// present: with 5 features, 9 gives 5.
int32 vlf_Sequence::evaluatedCount() const { return std::max( 0, std::min( activeSizeE, size() ) ); }

// The first feature answers for range and patch size, so the features are expected to agree on
// them; an empty sequence reports a patch of 0 x 0.
int32 vlf_Sequence::transRange() const { return size() == 0 ? 1 : feature( 0 ).transRange(); }
int32 vlf_Sequence::patchWidth() const { return size() == 0 ? 0 : feature( 0 ).patchWidth(); }
int32 vlf_Sequence::patchHeight() const { return size() == 0 ? 0 : feature( 0 ).patchHeight(); }

int32 vlf_Sequence::atoms() const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < size(); iL++ ) nL += feature( iL ).atoms();
	return nL;
}

int32 vlf_Sequence::stages() const
{
	int32 nL = 0;
	for( int32 iL = 0; iL < size(); iL++ ) nL += feature( iL ).stages();
	return nL;
}

int32 vlf_Sequence::activeStages() const
{
	// An active size of -1 stands for the whole list in this count.
	const int32 countL = activeSizeE == -1 ? size() : evaluatedCount();
	int32 nL = 0;
	for( int32 iL = 0; iL < countL; iL++ ) nL += feature( iL ).activeStages();
	return nL;
}

// Reads the specs of the last feature, while the setter writes to all of them; the two match after
// a set, but may differ for features appended with other specs.
const vlf_Specs& vlf_Sequence::specs() const
{
	if( size() == 0 ) throw ert_Error( "%s:\nsequence is empty", "const vlf_Specs& vlf_Sequence::specs() const" );
	return feature( size() - 1 ).specs();
}

void vlf_Sequence::specs( const vlf_Specs& specsA )
{
	if( size() == 0 ) throw ert_Error( "%s:\nsequence is empty", "void vlf_Sequence::specs( const vlf_Specs& specsA )" );
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).specs( specsA );
}

// Spreads a total number of stages over the features from the front. With features of 3, 4 and 5
// stages, a request for 5 activates the first fully and the second with 2 stages, and sets the
// active size to 2. A request for 20 activates everything.
void vlf_Sequence::activeStages( int32 stagesA )
{
	if( stagesA <= 0 ) throw ert_Error( "%s:\nstagesA <= 0", "void vlf_Sequence::activeStages( int32 stagesA )" );
	activeSizeE = 0;
	int32 totalL = 0;
	for( int32 iL = 0; iL < size(); iL++ )
	{
		vlf_Feature& fL = feature( iL );
		totalL += fL.stages();
		activeSizeE++;
		if( stagesA < totalL )
		{
			// The bracket is the number of stages in the features before this one. It is below
			// stagesA, or the loop would have returned earlier, so the nested call gets at least
			// 1.
			fL.activeStages( stagesA - ( totalL - fL.stages() ) );
			return;
		}
		fL.resetActiveStages();
		// An exact fit stops after restoring this feature in full: 7 stages in the example end
		// here with an active size of 2.
		if( stagesA == totalL ) return;
	}
}

void vlf_Sequence::resetActiveStages()
{
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).resetActiveStages();
	activeSizeE = size();
}

void vlf_Sequence::checkIntegrity() const
{
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).checkIntegrity();
}

// Sums over the active features without stopping early, unlike evaluate, so a patch that evaluate
// would reject still gets the full sum.
float vlf_Sequence::activity( const vlf_Patch& patchA ) const
{
	float actL = 0.0f;
	for( int32 iL = 0; iL < evaluatedCount(); iL++ ) actL += feature( iL ).activity( patchA );
	return actL;
}

// The opinion is not reset here, so results accumulate on what the caller passes in. That lets
// sequences be nested, and with no active feature the caller's status comes back unchanged.
int32 vlf_Sequence::evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const
{
	for( int32 iL = 0; iL < evaluatedCount(); iL++ )
		if( feature( iL ).evaluate( patchA, opinionA ) != 0 ) break;
	return opinionA.statusE;
}

int32 vlf_Sequence::evaluate( const vlf_Patch& patchA ) const
{
	workE.reset();
	return evaluate( patchA, workE );
}

int32 vlf_Sequence::evaluate( const vlf_Patch& patchA, float invSigmaA, vlf_Opinion& opinionA ) const
{
	for( int32 iL = 0; iL < evaluatedCount(); iL++ )
		if( feature( iL ).evaluate( patchA, invSigmaA, opinionA ) != 0 ) break;
	return opinionA.statusE;
}

int32 vlf_Sequence::evaluate( const vlf_Patch& patchA, float invSigmaA ) const
{
	workE.reset();
	return evaluate( patchA, invSigmaA, workE );
}

void vlf_Sequence::roll( float angleA )
{
	// Inactive features are turned as well; otherwise raising the active size later would mix
	// orientations. The same holds for mirror.
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).roll( angleA );
}

void vlf_Sequence::mirror( float angleA )
{
	for( int32 iL = 0; iL < size(); iL++ ) feature( iL ).mirror( angleA );
}

// ---------------------------------------------------------------- vlf_Tree

const ebs_ClassId& vlf_Tree::classId() const { return vlf_classIdArrG[ vlf_Tree_ID & 0xFFF ]; }

ebs_Object& vlf_Tree::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vlf_Tree::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	if( &objectA == this ) return *this;
	const vlf_Tree& tL = static_cast< const vlf_Tree& >( objectA );
	rootE = tL.rootE;
	specsE = tL.specsE;
	return *this;
}

esm_OutStream& vlf_Tree::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	vcf_stream::object( outA, "root =  ", rootE );
	vcf_stream::object( outA, "specs = ", specsE );
	return outA;
}

esm_InStream& vlf_Tree::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	vcf_stream::object( inA, "root =", rootE );
	vcf_stream::object( inA, "specs =", specsE );
	// an empty root is allowed; anything else must be a feature
	if( !rootE.isEmpty() ) vlf_checkFeature( rootE.ptr(), "esm_InStream& vlf_Tree::read( esm_InStream& inA )" );
	return inA;
}

// Gives null both for an empty reference and for an object that is not a feature, so callers need
// one test for the two cases.
const vlf_Feature* vlf_Tree::root() const
{
	const ebs_Object* oL = rootE.ptr();
	return ( oL != nullptr && oL->isKindOf( featureId() ) ) ? static_cast< const vlf_Feature* >( oL ) : nullptr;
}

int32 vlf_Tree::patchWidth() const { return root() != nullptr ? root()->patchWidth() : 0; }
int32 vlf_Tree::patchHeight() const { return root() != nullptr ? root()->patchHeight() : 0; }

// Runs a complete evaluation of the root and returns the activity it left in workE, overwriting
// the result of an earlier evaluate call that used workE.
float vlf_Tree::activity( const vlf_Patch& patchA ) const
{
	if( root() == nullptr ) return 0.0f;
	workE.reset();
	root()->evaluate( patchA, workE );
	return workE.activityE;
}

int32 vlf_Tree::evaluate( const vlf_Patch& patchA, vlf_Opinion& opinionA ) const
{
	// Without a root the result is 0 and the opinion stays untouched; a sequence holding such a
	// tree therefore goes on to its next feature.
	return root() != nullptr ? root()->evaluate( patchA, opinionA ) : 0;
}

int32 vlf_Tree::evaluate( const vlf_Patch& patchA ) const
{
	if( root() == nullptr ) return 0;
	workE.reset();
	return root()->evaluate( patchA, workE );
}

void vlf_Tree::roll( float angleA )
{
	// The tree's own specs stay unturned when there is no root. Otherwise root and specs have to
	// turn together so that the stated pose matches what the root responds to; mirror follows the
	// same rule.
	if( root() == nullptr ) return;
	static_cast< vlf_Feature* >( rootE.ptr() )->roll( angleA );
	specsE.roll( angleA );
}

void vlf_Tree::mirror( float angleA )
{
	if( root() == nullptr ) return;
	static_cast< vlf_Feature* >( rootE.ptr() )->mirror( angleA );
	specsE.mirror( angleA );
}
