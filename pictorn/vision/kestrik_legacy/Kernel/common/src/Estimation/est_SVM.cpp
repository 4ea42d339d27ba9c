/*
 * Evaluates support vector machines with exchangeable kernels and stores their training parameters
 * and state; the training itself is not done here. est_SVM::map() sends the input and each support
 * vector through the kernel held in kernelRef, or through a plain dot product if there is none,
 * and subtracts the threshold from the weighted sum. The kernels share the length check and dot
 * product helpers, except the Gaussian one, which works on distances and a lookup table. Streaming
 * follows one pattern: base part, version, then the fields in the same order in write and read.
 */
#include "est_SVM.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "ert_Error.h"
#include "ert_Functions.h"
#include "est_Forms.h"
#include "est_Init.h"
#include "ets_Init.h"

using namespace est_forms;

namespace
{
	const ebs_ClassId& cid( uint32 idA ) { return est_classIdArrG[ idA & 0xFFF ]; }
	// The base class of the kernels is registered in the ets table, not in the est table that
	// cid() uses, hence the separate lookup.
	const ebs_ClassId& relationCid() { return ets_classIdArrG[ ets_ScalarRelation_ID & 0xFFF ]; }

	// the second operand must hold the values the first one is compared over
	void checkLengths( const ets_FloatVec& aA, const ets_FloatVec& bA, const char* signatureA )
	{
		// The check is one-sided: with 3 values in a and 5 in b the last two of b are ignored,
		// while 5 in a and 3 in b would read past the end of b and is refused.
		if( bA.size() < aA.size() )
			throw ert_Error( "%s: vector b of size %i is shorter than vector a of size %i", signatureA, bA.size(), aA.size() );
	}

	// The size of a sets the number of products, so the order of the operands matters when the
	// lengths differ. signatureA only names the caller in the error text.
	float dot( const ets_FloatVec& aA, const ets_FloatVec& bA, const char* signatureA )
	{
		checkLengths( aA, bA, signatureA );
		return ebs_dotProduct( aA.data(), bA.data(), aA.size() );
	}

	// Guards the static_cast that follows in the callers, so it has to run before any cast to the
	// derived type. classNameA serves the message alone; the decision rests on cidA.
	void requireClass( const ebs_Object& objectA, const ebs_ClassId& cidA, const char* classNameA )
	{
		if( !objectA.isKindOf( cidA ) )
			throw ert_Error( "ebs_Object& %s::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", classNameA,
			                 objectA.classId().nameE, cidA.nameE );
	}

	// Accepts every class derived from the scalar relation, not just the kernels defined here.
	bool isRelation( const ebs_Object& objectA )
	{
		return objectA.isKindOf( relationCid() );
	}
}

// ---------------------------------------------------------------- est_IdentityKernel

ebs_Object& est_IdentityKernel::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId(), "est_IdentityKernel" );
	return *this;
}

ets_ScalarRelation& est_IdentityKernel::operator=( const ets_ScalarRelation& relA )
{
	// The cast to ebs_Object selects the overload with the class check; without it this overload
	// would call itself without end. The other kernels and est_SVM do the same.
	operator=( static_cast< const ebs_Object& >( relA ) );
	return *this;
}

bool est_IdentityKernel::operator==( const ebs_Object& objectA ) const
{
	return isRelation( objectA );
}

const ebs_ClassId& est_IdentityKernel::classId() const
{
	return cid( est_IdentityKernel_ID );
}

esm_OutStream& est_IdentityKernel::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	return outA;
}

esm_InStream& est_IdentityKernel::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	return inA;
}

float est_IdentityKernel::relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const
{
	return dot( aA, bA, "float est_IdentityKernel::relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const" );
}

float est_IdentityKernel::relation( const ets_FloatVec& aA ) const
{
	// Gives the squared length, for example 25 for ( 3, 4 ). Both operands are the same vector, so
	// no length check is needed.
	return ebs_dotProduct( aA.data(), aA.data(), aA.size() );
}

// ---------------------------------------------------------------- est_FermiKernel

ebs_Object& est_FermiKernel::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId(), "est_FermiKernel" );
	return operator=( static_cast< const est_FermiKernel& >( objectA ) );
}

ets_ScalarRelation& est_FermiKernel::operator=( const ets_ScalarRelation& relA )
{
	operator=( static_cast< const ebs_Object& >( relA ) );
	return *this;
}

est_FermiKernel& est_FermiKernel::operator=( const est_FermiKernel& kA )
{
	// The two numbers are independent of each other, so they can be copied directly and in any
	// order, even from the object itself.
	threshold = kA.threshold;
	factor = kA.factor;
	return *this;
}

bool est_FermiKernel::operator==( const ebs_Object& objectA ) const
{
	return isRelation( objectA );
}

const ebs_ClassId& est_FermiKernel::classId() const
{
	return cid( est_FermiKernel_ID );
}

esm_OutStream& est_FermiKernel::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeValue( outA, "threshold = ", threshold );
	writeValue( outA, "factor =    ", factor );
	return outA;
}

esm_InStream& est_FermiKernel::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readValue( inA, "threshold =", threshold );
	readValue( inA, "factor =", factor );
	return inA;
}

float est_FermiKernel::relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const
{
	const float tL = dot( aA, bA, "float est_FermiKernel::relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const" );
	// The exponent is formed in double. With a dot product of 2, threshold 1 and factor 2 it is
	// -2, which gives 1 / ( 0.1353 + 1 ), about 0.881. If the exponential overflows to infinity
	// the quotient becomes 0, and if it vanishes the result is 1, so neither extreme needs a
	// branch.
	return float( 1.0 / ( std::exp( -( double( tL ) - double( threshold ) ) * double( factor ) ) + 1.0 ) );
}

float est_FermiKernel::relation( const ets_FloatVec& ) const
{
	return 1.0f;
}

// ---------------------------------------------------------------- est_GaussianKernel

const float* est_GaussianKernel::table()
{
	// A function-local static: the table is built on the first call and then shared by all
	// Gaussian kernels. It does not depend on sigma, since relation() scales the distance before
	// the lookup.
	static const struct Table
	{
		float valuesE[ 80 ];
		Table()
		{
			for( int32 jL = 0; jL < 80; jL++ )
			{
				char bufL[ 32 ];
				// Printing and parsing again rounds each entry to six significant digits; entry 8,
				// exp( -1 ), becomes 0.367879. Filling the table straight from std::exp would
				// change kernel values slightly.
				snprintf( bufL, sizeof( bufL ), "%.6g", std::exp( -double( jL ) / 8.0 ) );
				valuesE[ jL ] = std::strtof( bufL, nullptr );
			}
		}
	} tableL;
	return tableL.valuesE;
}

ebs_Object& est_GaussianKernel::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId(), "est_GaussianKernel" );
	return operator=( static_cast< const est_GaussianKernel& >( objectA ) );
}

ets_ScalarRelation& est_GaussianKernel::operator=( const ets_ScalarRelation& relA )
{
	operator=( static_cast< const ebs_Object& >( relA ) );
	return *this;
}

est_GaussianKernel& est_GaussianKernel::operator=( const est_GaussianKernel& kA )
{
	if( &kA == this ) return *this;
	// Going through setSigma derives the inverse square anew, so the pair stays consistent in the
	// copy.
	setSigma( kA.sigmaE );
	return *this;
}

bool est_GaussianKernel::operator==( const ebs_Object& objectA ) const
{
	return isRelation( objectA );
}

const ebs_ClassId& est_GaussianKernel::classId() const
{
	return cid( est_GaussianKernel_ID );
}

void est_GaussianKernel::setSigma( float sigmaA )
{
	// The negated comparison also catches a value that is not a number, for which a plain sigmaA
	// <= 0 would be false; isfinite removes infinity. The throw comes before any write, so a
	// refused value leaves the old sigma in force.
	if( !( sigmaA > 0.0f ) || !std::isfinite( sigmaA ) )
		throw ert_Error( "void est_GaussianKernel::setSigma( float sigmaA ): sigma %g must be a positive number", double( sigmaA ) );
	sigmaE = sigmaA;
	// Stored so that relation() multiplies instead of dividing on each call; sigma 2 gives 0.25.
	invSigmaSqE = 1.0f / ( sigmaA * sigmaA );
}

esm_OutStream& est_GaussianKernel::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeValue( outA, "sigma = ", sigmaE );
	return outA;
}

esm_InStream& est_GaussianKernel::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// Read into a local first, so that an invalid number never reaches sigmaE. The inverse square
	// is not in the stream; setSigma rebuilds it.
	float sigmaL = 0.0f;
	readValue( inA, "sigma =", sigmaL );
	// The same condition as in setSigma, tested here so that bad input is reported through the
	// stream.
	if( !( sigmaL > 0.0f ) || !std::isfinite( sigmaL ) )
		inA.error( "esm_InStream& est_GaussianKernel::read( esm_InStream& inA ): sigma %g must be a positive number", double( sigmaL ) );
	setSigma( sigmaL );
	return inA;
}

float est_GaussianKernel::relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const
{
	// Both sizes must agree exactly, stricter than in the dot product kernels, because a surplus
	// value on either side would have no partner to form a difference with.
	if( aA.size() != bA.size() )
		throw ert_Error( "float est_GaussianKernel::relation( const ets_FloatVec& aA, const ets_FloatVec& bA ) const: sizes %i and %i differ",
		                 aA.size(), bA.size() );
	float dL = 0.0f;
	for( int32 iL = 0; iL < aA.size(); iL++ )
	{
		const float eL = aA[ iL ] - bA[ iL ];
		dL += eL * eL;
	}
	// Scaled so that one unit is one table step. With sigma 1 and a squared distance of 0.3125
	// this gives 2.5, halfway between entries 2 and 3.
	const float uL = 8.0f * dL * invSigmaSqE;
	// beyond the table (and for values that are not numbers) the kernel is 0
	if( !( uL >= 0.0f && uL < 80.0f ) ) return 0.0f;
	// Subtracting almost one half before rounding to nearest yields the lower table index: 2.5
	// becomes 2.00001 and then 2, while 3.0 becomes 2.50001 and stays 3.
	const int32 iL = int16( lrintf( uL - 0.49999f ) );
	// Interpolation also reads entry iL + 1, so 78 is the last usable start in a table of 80. A
	// value such as 79.2 passes the range test above but gets index 79 and ends here with 0.
	if( iL < 0 || iL > 78 ) return 0.0f;
	const float* tL = table();
	const double fL = double( uL - float( iL ) );
	// Weights the two neighbours by the remainder. For 2.5 this is the mean of 0.778801 and
	// 0.687289, about 0.733, where the exact exponential is about 0.732.
	return float( double( tL[ iL ] ) * ( 1.0 - fL ) + double( tL[ iL + 1 ] ) * fL );
}

// A vector has distance 0 to itself and exp( 0 ) is 1, so neither the vector nor the table is
// needed.
float est_GaussianKernel::relation( const ets_FloatVec& ) const
{
	return 1.0f;
}

// ---------------------------------------------------------------- est_SVM

ebs_Object& est_SVM::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId(), "est_SVM" );
	return operator=( static_cast< const est_SVM& >( objectA ) );
}

ets_ScalarMap& est_SVM::operator=( const ets_ScalarMap& mapA )
{
	operator=( static_cast< const ebs_Object& >( mapA ) );
	return *this;
}

est_SVM& est_SVM::operator=( const est_SVM& sA )
{
	if( &sA == this ) return *this;
	vecArr = sA.vecArr;
	cffArr = sA.cffArr;
	thr = sA.thr;
	kernelRef = sA.kernelRef;
	return *this;
}

bool est_SVM::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( classId() );
}

const ebs_ClassId& est_SVM::classId() const
{
	return cid( est_SVM_ID );
}

// Leaves a machine without vectors, threshold or kernel; map() would then return 0 for any input.
void est_SVM::clear()
{
	vecArr.clear();
	cffArr.clear();
	thr = 0.0f;
	kernelRef.release();
}

float est_SVM::map( const ets_FloatVec& vecA ) const
{
	const char* const sigL = "float est_SVM::map( const ets_FloatVec& vecA ) const";
	const int32 nL = vecArr.size();
	// Surplus coefficients are tolerated and ignored, but each support vector needs one, since the
	// loops below index both arrays with the same counter.
	if( cffArr.size() < nL ) throw ert_Error( "%s: %i coefficients for %i support vectors", sigL, cffArr.size(), nL );
	float fL = 0.0f;
	if( !kernelRef.isEmpty() )
	{
		// The cast relies on the held object being a scalar relation, which is why read refuses
		// any other class.
		const ets_ScalarRelation& kL = static_cast< const ets_ScalarRelation& >( kernelRef.object( relationCid() ) );
		// The input is the first operand, so for the dot product kernels its size sets how many
		// values count and a longer support vector is accepted; the Gaussian kernel wants equal
		// sizes.
		for( int32 iL = 0; iL < nL; iL++ ) fL += cffArr[ iL ] * kL.relation( vecA, vecArr[ iL ] );
	}
	else
	{
		// Here the coefficient scales the input before the dot product, not the finished product,
		// which can round differently from the kernel branch.
		for( int32 iL = 0; iL < nL; iL++ ) fL += dot( vecA * cffArr[ iL ], vecArr[ iL ], sigL );
	}
	// With coefficients 0.5 and -1, kernel values 4 and 1 and thr 0.25 the result is 2 - 1 - 0.25
	// = 0.75. Without support vectors it is simply -thr.
	return fL - thr;
}

esm_OutStream& est_SVM::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeKeyed( outA, "vec arr =    ", vecArr );
	writeKeyed( outA, "cff arr =    ", cffArr );
	writeValue( outA, "thr =        ", thr );
	if( outA.isText() ) outA.write( "kernel ref = " );
	kernelRef.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	return outA;
}

esm_InStream& est_SVM::read( esm_InStream& inA )
{
	const char* const sigL = "esm_InStream& est_SVM::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readKeyed( inA, "vec arr =", vecArr );
	readKeyed( inA, "cff arr =", cffArr );
	readValue( inA, "thr =", thr );
	if( inA.isText() ) inA.expect( "kernel ref =" );
	kernelRef.read( inA );
	// Tested only now because both arrays must have been read; a machine with too few coefficients
	// would make map() throw on every call.
	if( cffArr.size() < vecArr.size() )
		inA.error( "%s: %i coefficients for %i support vectors", sigL, cffArr.size(), vecArr.size() );
	// The test for an empty reference has to come first, as ptr() is dereferenced right after it.
	// An empty reference is valid and stands for the plain dot product.
	if( !kernelRef.isEmpty() && !isRelation( *kernelRef.ptr() ) )
		inA.error( "%s: kernel ref holds '%s', which is no kernel", sigL, kernelRef.ptr()->classId().nameE );
	return inA;
}

// ---------------------------------------------------------------- est_SVMTrainParam

ebs_Object& est_SVMTrainParam::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId(), "est_SVMTrainParam" );
	return operator=( static_cast< const est_SVMTrainParam& >( objectA ) );
}

est_SVMTrainParam& est_SVMTrainParam::operator=( const est_SVMTrainParam& pA )
{
	// Plain values only, so copying an object onto itself changes nothing and no test is made.
	smb = pA.smb;
	tol = pA.tol;
	eps = pA.eps;
	cacheMatrix = pA.cacheMatrix;
	maxIterations = pA.maxIterations;
	return *this;
}

bool est_SVMTrainParam::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( classId() );
}

const ebs_ClassId& est_SVMTrainParam::classId() const
{
	return cid( est_SVMTrainParam_ID );
}

esm_OutStream& est_SVMTrainParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeValue( outA, "smb = ", smb );
	writeValue( outA, "tol = ", tol );
	writeValue( outA, "eps = ", eps );
	writeValue( outA, "cache matrix = ", cacheMatrix );
	writeValue( outA, "max iterations = ", maxIterations );
	return outA;
}

esm_InStream& est_SVMTrainParam::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readValue( inA, "smb =", smb );
	readValue( inA, "tol =", tol );
	readValue( inA, "eps =", eps );
	readValue( inA, "cache matrix =", cacheMatrix );
	readValue( inA, "max iterations =", maxIterations );
	return inA;
}

// ---------------------------------------------------------------- est_SVMTrainData

ebs_Object& est_SVMTrainData::operator=( const ebs_Object& objectA )
{
	requireClass( objectA, classId(), "est_SVMTrainData" );
	return operator=( static_cast< const est_SVMTrainData& >( objectA ) );
}

est_SVMTrainData& est_SVMTrainData::operator=( const est_SVMTrainData& dA )
{
	if( &dA == this ) return *this;
	kernelRef = dA.kernelRef;
	trainParam = dA.trainParam;
	vecArr = dA.vecArr;
	clsArr = dA.clsArr;
	alpArr = dA.alpArr;
	errArr = dA.errArr;
	maxErrInd = dA.maxErrInd;
	minErrInd = dA.minErrInd;
	rndSeed = dA.rndSeed;
	kernelMatrix = dA.kernelMatrix;
	thr = dA.thr;
	return *this;
}

bool est_SVMTrainData::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( classId() );
}

const ebs_ClassId& est_SVMTrainData::classId() const
{
	return cid( est_SVMTrainData_ID );
}

// Resets the training state but leaves trainParam as it is, so the settings survive for the next
// run.
void est_SVMTrainData::clear()
{
	kernelRef.release();
	vecArr.clear();
	clsArr.clear();
	alpArr.clear();
	errArr.clear();
	maxErrInd = 0;
	minErrInd = 0;
	rndSeed = 0.0f;
	kernelMatrix = ets_FloatVecArr();
	thr = 0.0f;
}

esm_OutStream& est_SVMTrainData::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	// The reference writes itself without a key, so key and line end are added by hand, and only
	// in text mode. read has to expect the key under the same condition.
	if( outA.isText() ) outA.write( "kernel ref =    " );
	kernelRef.write( outA );
	if( outA.isText() ) outA.write( "\n" );
	writeKeyed( outA, "train param =   ", trainParam );
	writeKeyed( outA, "vec arr =       ", vecArr );
	writeKeyed( outA, "cls arr =       ", clsArr );
	writeKeyed( outA, "alp arr =       ", alpArr );
	writeKeyed( outA, "err arr =       ", errArr );
	writeValue( outA, "max err ind =   ", maxErrInd );
	writeValue( outA, "min err ind =   ", minErrInd );
	writeValue( outA, "rnd seed =      ", rndSeed );
	writeKeyed( outA, "kernel matrix = ", kernelMatrix );
	writeValue( outA, "thr = ", thr );
	return outA;
}

esm_InStream& est_SVMTrainData::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	if( inA.isText() ) inA.expect( "kernel ref =" );
	kernelRef.read( inA );
	// The parameters are a nested object between the kernel reference and the vectors; the
	// position has to match write.
	readKeyed( inA, "train param =", trainParam );
	readKeyed( inA, "vec arr =", vecArr );
	readKeyed( inA, "cls arr =", clsArr );
	readKeyed( inA, "alp arr =", alpArr );
	readKeyed( inA, "err arr =", errArr );
	readValue( inA, "max err ind =", maxErrInd );
	readValue( inA, "min err ind =", minErrInd );
	readValue( inA, "rnd seed =", rndSeed );
	readKeyed( inA, "kernel matrix =", kernelMatrix );
	readValue( inA, "thr =", thr );
	return inA;
}
