/*
 * Copies, compares, streams and empties records that hold estimation results and parameters; no
 * estimation is computed here. Assignment through the base type first checks the class of the
 * source and then, where there is data, hands over to the typed operator= that copies the fields.
 * write and read are mirror images: base part, version, then the fields in one fixed order, so a
 * change to one of them has to be made in the other as well. Each classId() takes its entry from
 * the shared class table through cid(), and the class checks and version calls build on it.
 */
#include "est_Records.h"

#include "ebs_Scalars.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "est_Forms.h"
#include "est_Init.h"

using namespace est_forms;

namespace
{
	// Only the low 12 bits of an id select the table entry: an id ending in 0x012 gives entry 18,
	// whatever its higher bits are.
	const ebs_ClassId& cid( uint32 idA ) { return est_classIdArrG[ idA & 0xFFF ]; }
}

// ---------------------------------------------------------------- est_FloatLinEstResult

ebs_Object& est_FloatLinEstResult::operator=( const ebs_Object& objectA )
{
	// a result of this class is copied (also what clone() relies on); any other class is refused
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& est_FloatLinEstResult::operator=( const ebs_Object& objectA ): cannot assign class '%s'", objectA.classId().nameE );
	// The cast is valid only because of the class check above, and its static type selects the
	// typed overload instead of calling this one again.
	return operator=( static_cast< const est_FloatLinEstResult& >( objectA ) );
}

est_FloatLinEstResult& est_FloatLinEstResult::operator=( const est_FloatLinEstResult& rA )
{
	// Assigning an object to itself ends here, before the vectors and the matrix would be copied
	// onto themselves.
	if( &rA == this ) return *this;
	inOffsetVec = rA.inOffsetVec;
	outOffsetVec = rA.outOffsetVec;
	matrix = rA.matrix;
	return *this;
}

// A foreign class gives false here, whereas assignment throws for it. The offsets are compared
// first, so the matrix comparison is skipped once one of them differs.
bool est_FloatLinEstResult::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( classId() ) ) return false;
	const est_FloatLinEstResult& rL = static_cast< const est_FloatLinEstResult& >( objectA );
	return inOffsetVec.isEqual( rL.inOffsetVec ) && outOffsetVec.isEqual( rL.outOffsetVec ) && matrix == rL.matrix;
}

const ebs_ClassId& est_FloatLinEstResult::classId() const
{
	return cid( est_FloatLinEstResult_ID );
}

esm_OutStream& est_FloatLinEstResult::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	writeOwnVersion( outA, classId() );
	writeKeyed( outA, "in offset vector =  ", inOffsetVec );
	writeKeyed( outA, "out offset vector = ", outOffsetVec );
	writeKeyed( outA, "matrix =            ", matrix );
	return outA;
}

esm_InStream& est_FloatLinEstResult::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	readOwnVersion( inA, classId() );
	// The keys must name the same fields in the same order as in write; only the padding blanks
	// that write puts after the equals sign are left out here.
	readKeyed( inA, "in offset vector =", inOffsetVec );
	readKeyed( inA, "out offset vector =", outOffsetVec );
	readKeyed( inA, "matrix =", matrix );
	return inA;
}

void est_FloatLinEstResult::clear()
{
	matrix.clear();
	inOffsetVec.clear();
	outOffsetVec.clear();
}

// ---------------------------------------------------------------- est_LinearEstimator

ebs_Object& est_LinearEstimator::operator=( const ebs_Object& objectA )
{
	// There is no data to copy, so the class check is the whole assignment; an accepted source
	// leaves this object as it was.
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& est_LinearEstimator::operator=( const ebs_Object& objectA )", objectA, classId() );
	return *this;
}

const ebs_ClassId& est_LinearEstimator::classId() const
{
	return cid( est_LinearEstimator_ID );
}

esm_OutStream& est_LinearEstimator::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	writeOwnVersion( outA, classId() );
	return outA;
}

esm_InStream& est_LinearEstimator::read( esm_InStream& inA )
{
	// Base part and version are the whole record, and both have to be consumed so that the stream
	// stands at whatever was written next.
	ebs_Object::read( inA );
	readOwnVersion( inA, classId() );
	return inA;
}

// ---------------------------------------------------------------- est_ICA

ebs_Object& est_ICA::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& est_ICA::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const est_ICA& >( objectA ) );
}

// Only plain numbers are copied, so self-assignment needs no test. The copy constructor relies on
// this list too: a field missed here would keep its default in a copy-constructed object.
est_ICA& est_ICA::operator=( const est_ICA& iA )
{
	basisRetained = iA.basisRetained;
	icaCount = iA.icaCount;
	method = iA.method;
	maxIterationsPerTry = iA.maxIterationsPerTry;
	maxTries = iA.maxTries;
	epsilon = iA.epsilon;
	return *this;
}

const ebs_ClassId& est_ICA::classId() const
{
	return cid( est_ICA_ID );
}

esm_OutStream& est_ICA::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	// Outside text mode the six values go out bare and the method ends here. Their order is that
	// of the text branch below, which lets read use one sequence for both forms.
	if( !outA.isText() )
		return outA.write( basisRetained ).write( icaCount ).write( method ).write( maxIterationsPerTry ).write( maxTries ).write( epsilon );
	outA.write( "number of basis retained = " ).write( basisRetained );
	outA.write( "\nnumber of ICA =            " ).write( icaCount );
	outA.write( "\nmethod =                   " ).write( method );
	outA.write( "\nmaximum number of iterations per try = " ).write( maxIterationsPerTry );
	outA.write( "\nmaximum number of tries =  " ).write( maxTries );
	outA.write( "\nepsilon =\t\t\t\t\t" ).write( epsilon ).write( "\n" );
	return outA;
}

esm_InStream& est_ICA::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// The flag decides only whether the keys are expected; the values are read in either mode, in
	// the order of write.
	const bool textL = inA.isText();
	if( textL ) inA.expect( "number of basis retained =" );
	inA.read( basisRetained );
	if( textL ) inA.expect( "number of ICA =" );
	inA.read( icaCount );
	if( textL ) inA.expect( "method =" );
	inA.read( method );
	if( textL ) inA.expect( "maximum number of iterations per try = " );
	inA.read( maxIterationsPerTry );
	if( textL ) inA.expect( "maximum number of tries =  " );
	inA.read( maxTries );
	if( textL ) inA.expect( "epsilon =\t\t\t\t\t" );
	inA.read( epsilon );
	return inA;
}

// ---------------------------------------------------------------- est_LDA

ebs_Object& est_LDA::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& est_LDA::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const est_LDA& >( objectA ) );
}

est_LDA& est_LDA::operator=( const est_LDA& lA )
{
	if( &lA == this ) return *this;
	sizeArr = lA.sizeArr;
	avg = lA.avg;
	avgArr = lA.avgArr;
	sbMat = lA.sbMat;
	swMat = lA.swMat;
	eigenVectorMat = lA.eigenVectorMat;
	eigenValueArr = lA.eigenValueArr;
	return *this;
}

bool est_LDA::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( classId() );
}

const ebs_ClassId& est_LDA::classId() const
{
	return cid( est_LDA_ID );
}

esm_OutStream& est_LDA::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	// the eigenvalues go before the eigenvectors
	writeKeyed( outA, "size arr =        ", sizeArr );
	writeKeyed( outA, "avg =             ", avg );
	writeKeyed( outA, "avg arr =         ", avgArr );
	writeKeyed( outA, "sb mat =          ", sbMat );
	writeKeyed( outA, "sw mat =          ", swMat );
	writeKeyed( outA, "eigen value arr = ", eigenValueArr );
	writeKeyed( outA, "eigen vector mat = ", eigenVectorMat );
	return outA;
}

esm_InStream& est_LDA::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	readKeyed( inA, "size arr =", sizeArr );
	readKeyed( inA, "avg =", avg );
	readKeyed( inA, "avg arr =", avgArr );
	readKeyed( inA, "sb mat =", sbMat );
	readKeyed( inA, "sw mat =", swMat );
	// The order of write counts here, not that of the declarations, where eigenVectorMat stands
	// before eigenValueArr.
	readKeyed( inA, "eigen value arr =", eigenValueArr );
	readKeyed( inA, "eigen vector mat =", eigenVectorMat );
	return inA;
}

// Empties each member that read fills. A new member needs a line here as well as in operator=,
// write and read.
void est_LDA::clear()
{
	sizeArr.clear();
	avg.clear();
	avgArr.clear();
	sbMat.clear();
	swMat.clear();
	eigenVectorMat.clear();
	eigenValueArr.clear();
}
