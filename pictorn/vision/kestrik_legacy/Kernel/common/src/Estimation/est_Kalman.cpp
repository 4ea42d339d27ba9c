/*
 * Implements the shared part of the Kalman filters and three ways to apply measurements: as one
 * matrix update, one scalar at a time, and in square-root information form. A filter gets its
 * dimensions and model from read(), which also resets the running state. After that, timeUpdate()
 * predicts over a time step, setAbsMex() collects measurements in the base class's arrays and
 * mexsUpdate() applies them and sets mexCount back to 0. The first two variants carry stateCov
 * through predict(), while est_KalmanSRIF carries infoMat and infoVec and recovers the state from
 * them in mexsUpdate().
 */
#include "est_Kalman.h"

#include <cmath>
#include <cstdio>
#include "ert_Error.h"
#include "ert_Functions.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "est_Forms.h"
#include "est_Init.h"

using namespace est_forms;

namespace
{
	// The low 12 bits of a class id are its row in the library's table, so 0xC009 finds entry 9.
	const ebs_ClassId& cid( uint32 idA ) { return est_classIdArrG[ idA & 0xFFF ]; }

	// Matrix sizes are given as width, then height, but elements are addressed as [ row ][ column
	// ]; swapped arguments go unnoticed as long as the matrix is square.
	ets_FloatMat zeroMat( int32 widthA, int32 heightA )
	{
		ets_FloatMat mL( widthA, heightA );
		mL.fill( 0.0f );
		return mL;
	}

	ets_FloatVec zeroVec( int32 sizeA )
	{
		ets_FloatVec vL( sizeA );
		vL.fill( 0.0f );
		return vL;
	}

	/** the n x 1 matrix of a vector */
	ets_FloatMat columnMat( const ets_FloatVec& vA )
	{
		ets_FloatMat mL( 1, vA.size() );
		for( int32 iL = 0; iL < vA.size(); iL++ ) mL[ iL ][ 0 ] = vA[ iL ];
		return mL;
	}

	/** the 1 x n matrix of a vector */
	ets_FloatMat rowMat( const ets_FloatVec& vA )
	{
		ets_FloatMat mL( vA.size(), 1 );
		for( int32 iL = 0; iL < vA.size(); iL++ ) mL[ 0 ][ iL ] = vA[ iL ];
		return mL;
	}

	// Runs over the shorter of the two lengths, so vectors of unequal size are cut, not refused;
	// acceptMex() is what holds measurement rows to the state size.
	float dot( const ets_FloatVec& aA, const ets_FloatVec& bA )
	{
		return ebs_dotProduct( aA.data(), bA.data(), aA.size() < bA.size() ? aA.size() : bA.size() );
	}

	/** a polynomial matrix at dtA from the first orderA coefficients of each element */
	void evaluate( const est_Kalman::CoeffArr& coeffA, int32 orderA, float dtA, int32 nA, ets_FloatMat& outA )
	{
		outA.size( nA, nA );
		for( int32 iL = 0; iL < nA; iL++ )
			for( int32 jL = 0; jL < nA; jL++ )
			{
				const ets_FloatVec& cL = coeffA[ iL ][ jL ];
				// Sums the power series from the constant term upwards. Coefficients 1, 2, 3 with
				// order 3 and dtA = 0.5 give 1 + 2 * 0.5 + 3 * 0.25 = 2.75; order 0 gives 0. No
				// length is checked here, so orderA must not exceed the vector's size, which
				// read() tests with ordersFit().
				float sumL = 0.0f;
				float powL = 1.0f;
				for( int32 kL = 0; kL < orderA; kL++ )
				{
					sumL += cL[ kL ] * powL;
					powL *= dtA;
				}
				outA[ iL ][ jL ] = sumL;
			}
	}

	// nameA ends with the opening bracket, so that "transCoeff[" yields keys such as
	// "transCoeff[0][1] = ". The dimension is not written; readCoeffs() has to be given the same
	// nA.
	void writeCoeffs( esm_OutStream& outA, const char* nameA, const est_Kalman::CoeffArr& coeffA, int32 nA )
	{
		for( int32 iL = 0; iL < nA; iL++ )
			for( int32 jL = 0; jL < nA; jL++ )
			{
				if( outA.isText() ) outA.write( nameA ).write( iL ).write( "][" ).write( jL ).write( "] = " );
				coeffA[ iL ][ jL ].write( outA );
				if( outA.isText() ) outA.write( "\n" );
			}
	}

	// Sizes the table to nA x nA itself and reads row by row, in the order of writeCoeffs(). Each
	// coefficient vector brings its own length, which is why the orders are checked separately
	// afterwards.
	void readCoeffs( esm_InStream& inA, const char* nameA, est_Kalman::CoeffArr& coeffA, int32 nA )
	{
		coeffA.size( nA );
		for( int32 iL = 0; iL < nA; iL++ )
		{
			coeffA[ iL ].size( nA );
			for( int32 jL = 0; jL < nA; jL++ )
			{
				if( inA.isText() )
				{
					char keyL[ 64 ];
					snprintf( keyL, sizeof( keyL ), "%s%i][%i] =", nameA, iL, jL );
					inA.expect( keyL );
				}
				coeffA[ iL ][ jL ].read( inA );
			}
		}
	}

	/** every coefficient vector holds at least orderA values */
	bool ordersFit( const est_Kalman::CoeffArr& coeffA, int32 orderA )
	{
		// A negative order would pass the size comparison below for every vector, so it is refused
		// first.
		if( orderA < 0 ) return false;
		for( int32 iL = 0; iL < coeffA.size(); iL++ )
			for( int32 jL = 0; jL < coeffA[ iL ].size(); jL++ )
				if( coeffA[ iL ][ jL ].size() < orderA ) return false;
		return true;
	}

	void throwDecomposition( const char* textA )
	{
		throw ert_Error( "%s", textA );
	}

	/** the lower-triangular inverse of the Cholesky factor of aA into outA */
	void inverseFactor( const ets_FloatMat& aA, ets_FloatMat& outA, const char* notDecomposableA, const char* notInvertibleA )
	{
		// With aA = L * L^T the result is W = L^-1, so W^T * W is the inverse of aA and W * aA *
		// W^T is the identity. For the 1 x 1 matrix 4, L is 2 and W is 0.5. okL is tested after
		// each step, because the inversion needs a valid factor.
		bool okL = true;
		outA = ets_choleskyDecompose( aA, &okL );
		if( !okL ) throwDecomposition( notDecomposableA );
		outA = ets_lowerTriangularInverse( outA, &okL );
		if( !okL ) throwDecomposition( notInvertibleA );
	}

	// Works through the first nA columns in ascending order, with the pivot on the diagonal. The
	// columns right of them take part in the same transformations, which keeps each row a valid
	// equation including its right-hand side. vL and wL are work space shared by the steps.
	void householderColumns( ets_FloatMat& aA, int32 nA )
	{
		ets_FloatMat vL, wL;
		for( int32 cL = 0; cL < nA; cL++ ) ets_householderZeroRowLeftOf( aA, cL, cL, vL, wL );
	}
}

// ---------------------------------------------------------------- est_Kalman

const ebs_ClassId& est_Kalman::classId() const
{
	return cid( est_Kalman_ID );
}

// classId() is virtual, so the source must be of the kind of the actual target, not just some
// est_Kalman. The copy is called with its class name to bypass virtual dispatch: the subclass
// overrides lead back to this method and would recurse without end.
void est_Kalman::assignChecked( const ebs_Object& objectA, const char* signatureA, const char* colonA )
{
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "%s%s cannot convert class '%s&' into '%s&'", signatureA, colonA, objectA.classId().nameE, classId().nameE );
	est_Kalman::operator=( static_cast< const est_Kalman& >( objectA ) );
}

ebs_Object& est_Kalman::operator=( const ebs_Object& objectA )
{
	assignChecked( objectA, "ebs_Object& est_Kalman::operator=( const ebs_Object& objectA )", ":" );
	return *this;
}

est_Kalman& est_Kalman::operator=( const est_Kalman& kA )
{
	if( &kA == this ) return *this;
	systemClass = kA.systemClass;
	stateDim = kA.stateDim;
	mexDim = kA.mexDim;
	controlDim = kA.controlDim;
	dTE = kA.dTE;
	controlInput = kA.controlInput;
	mexNoiseCov = kA.mexNoiseCov;
	initStateCov = kA.initStateCov;
	transCoeff = kA.transCoeff;
	transCoeffOrder = kA.transCoeffOrder;
	procNoiseCovCoeff = kA.procNoiseCovCoeff;
	procNoiseCoeffOrder = kA.procNoiseCoeffOrder;
	statePredCoeffOrder = kA.statePredCoeffOrder;
	mexCount = kA.mexCount;
	state = kA.state;
	control = kA.control;
	mexValues = kA.mexValues;
	innovation = kA.innovation;
	stateCov = kA.stateCov;
	gain = kA.gain;
	trans = kA.trans;
	procNoiseCov = kA.procNoiseCov;
	mexMat = kA.mexMat;
	predictedMex = kA.predictedMex;
	lastOp = kA.lastOp;
	transDirty = kA.transDirty;
	mexCovDirty = kA.mexCovDirty;
	initCovDirty = kA.initCovDirty;
	mexCovSize = kA.mexCovSize;
	return *this;
}

// Passes the values one by one to the scalar overload of the actual filter. Values beyond mexDim
// are cut off first, so cA only needs rows for those that remain: with mexDim = 4 and 6 values, 4
// rows are enough. Measurements collected earlier also take up places, and the scalar overload
// turns away what no longer fits.
void est_Kalman::setAbsMex( const ets_FloatVec& absA, const ets_FloatMat& cA )
{
	int32 countL = absA.size();
	if( countL > mexDim )
	{
		ert_print( "void est_KalmanReg::setAbsMex( const ets_FloatVec& absA, const ets_FloatMat& cA ) : ignoring all measurements that exceed the max number %d", mexDim );
		countL = mexDim;
	}
	if( cA.height() < countL )
		throw ert_Error( "void est_Kalman::setAbsMex( const ets_FloatVec& absA, const ets_FloatMat& cA ): %i measurement rows for %i values", cA.height(), countL );
	for( int32 kL = 0; kL < countL; kL++ ) setAbsMex( absA[ kL ], cA[ kL ] );
}

// A full buffer is refused without a message, a row of the wrong length with the caller's text.
// Nothing is stored here; the caller writes at index mexCount and then raises it.
bool est_Kalman::acceptMex( const ets_FloatVec& cA, const char* wrongSizeA )
{
	if( mexCount >= mexDim ) return false;
	if( cA.size() != stateDim )
	{
		// the measurement would be read over n values: it is dropped
		ert_print( "%s", wrongSizeA );
		return false;
	}
	return true;
}

// Only the size in use changes; the elements of mexNoiseCov stay, so a later call can widen the
// block again up to mexDim. A negative size counts as 0. The flag makes est_KalmanSRIF rebuild its
// whitening matrix.
void est_Kalman::resizeMexNoiseCov( int32 sizeA )
{
	if( sizeA > mexDim )
		throw ert_Error( "void est_Kalman::resizeMexNoiseCov( int32 ) : can't blow up the measurement matrix to a size greater than the intial size." );
	mexCovSize = sizeA < 0 ? 0 : sizeA;
	mexCovDirty = true;
}

// Returns a new matrix, so writing to the result does not change mexNoiseCov; setR() does that.
ets_FloatMat est_Kalman::mexNoiseView() const
{
	ets_FloatMat rL( mexCovSize, mexCovSize );
	for( int32 iL = 0; iL < mexCovSize; iL++ )
		for( int32 jL = 0; jL < mexCovSize; jL++ ) rL[ iL ][ jL ] = mexNoiseCov[ iL ][ jL ];
	return rL;
}

// F and Q are kept while the step stays within 1e-6 of dTE and transDirty is clear. Code that
// changes the coefficients must therefore set transDirty, or an unchanged step keeps using the old
// matrices.
void est_Kalman::computeTransition( float dtA )
{
	if( !( std::fabs( dtA - dTE ) > 1e-6f ) && !transDirty ) return;
	dTE = dtA;
	evaluate( transCoeff, transCoeffOrder, dtA, stateDim, trans );
	evaluate( procNoiseCovCoeff, procNoiseCoeffOrder, dtA, stateDim, procNoiseCov );
	transDirty = false;
}

// The mask drops bit 1 of the class: 0 and 2 give 0 and use the polynomial F, 1 and 3 give 1 and
// use explicitTrans.
const ets_FloatMat& est_Kalman::covTransition() const
{
	return ( systemClass & ~2 ) == 0 ? trans : explicitTrans;
}

// Computes x = F * x + B * u and P = A * P * A^T + Q, with A from covTransition(). For system
// classes 1 and 3 the state is not multiplied by a transition here; only the control term is
// added, so the caller has to move the state and supply explicitTrans.
void est_Kalman::predict( float dtA )
{
	computeTransition( dtA );
	if( ( systemClass & ~2 ) == 0 ) state = trans * state;
	if( controlDim > 0 ) state += controlInput * control;
	const ets_FloatMat& aL = covTransition();
	stateCov = ( aL * stateCov ) * aL.transposed() + procNoiseCov;
}

// Stores the model only: state, stateCov and collected measurements are not written. The version
// line names est_Kalman_ID directly, because classId() would return the subclass, whose own
// version line follows later. The order of the fields is the format and must match read().
esm_OutStream& est_Kalman::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, cid( est_Kalman_ID ), 100 );
	writeValue( outA, "system class = ", systemClass );
	writeKeyed( outA, "init state cov = ", initStateCov );
	writeKeyed( outA, "mex noise cov = ", mexNoiseCov );
	writeKeyed( outA, "control input = ", controlInput );
	const int32 nL = initStateCov.width();
	writeCoeffs( outA, "transCoeff[", transCoeff, nL );
	writeCoeffs( outA, "procNoiseCovCoeff[", procNoiseCovCoeff, nL );
	writeValue( outA, "dTE =                    ", dTE );
	writeValue( outA, "trans coeff order =      ", transCoeffOrder );
	writeValue( outA, "proc noise coeff order = ", procNoiseCoeffOrder );
	writeValue( outA, "state pred coeff order = ", statePredCoeffOrder );
	return outA;
}

esm_InStream& est_Kalman::read( esm_InStream& inA )
{
	const char* const sigL = "esm_InStream& est_Kalman::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, cid( est_Kalman_ID ), 100 );
	readValue( inA, "system class =", systemClass );
	readKeyed( inA, "init state cov =", initStateCov );
	readKeyed( inA, "mex noise cov =", mexNoiseCov );
	readKeyed( inA, "control input =", controlInput );
	const int32 nL = initStateCov.width();
	const int32 mL = mexNoiseCov.width();
	const int32 cL = controlInput.width();
	// the model's matrices must fit together before anything is sized from them
	if( initStateCov.height() != nL ) inA.error( "%s: the initial state covariance is %i x %i, not square", sigL, initStateCov.height(), nL );
	if( mexNoiseCov.height() != mL ) inA.error( "%s: the measurement covariance is %i x %i, not square", sigL, mexNoiseCov.height(), mL );
	// A model without control has a matrix of width 0, whose height is not compared.
	if( cL > 0 && controlInput.height() != nL )
		inA.error( "%s: the control input has %i rows for a state of size %i", sigL, controlInput.height(), nL );
	readCoeffs( inA, "transCoeff[", transCoeff, nL );
	readCoeffs( inA, "procNoiseCovCoeff[", procNoiseCovCoeff, nL );
	readValue( inA, "dTE =", dTE );
	readValue( inA, "trans coeff order =", transCoeffOrder );
	readValue( inA, "proc noise coeff order =", procNoiseCoeffOrder );
	readValue( inA, "state pred coeff order =", statePredCoeffOrder );
	// evaluate() reads this many coefficients from every element without looking at the vector's
	// length, so the orders have to be compared with what was stored.
	if( !ordersFit( transCoeff, transCoeffOrder ) )
		inA.error( "%s: trans coeff order %i exceeds the stored transition coefficients", sigL, transCoeffOrder );
	if( !ordersFit( procNoiseCovCoeff, procNoiseCoeffOrder ) )
		inA.error( "%s: proc noise coeff order %i exceeds the stored process noise coefficients", sigL, procNoiseCoeffOrder );

	// From here on the running data are rebuilt from the model: the state starts at zero with
	// initStateCov as its covariance, and the measurement buffers get one place, or one row of
	// mexMat, for each of the mL measurements.
	stateDim = nL;
	mexDim = mL;
	controlDim = cL;
	state = zeroVec( nL );
	control = zeroVec( cL );
	mexValues = zeroVec( mL );
	innovation = zeroVec( mL );
	stateCov = initStateCov;
	gain = zeroMat( nL, mL );
	trans = zeroMat( nL, nL );
	procNoiseCov = zeroMat( nL, nL );
	mexMat = zeroMat( nL, mL );
	mexCount = 0;
	mexCovSize = mL;
	mexCovDirty = true;
	initCovDirty = true;
	return inA;
}

// Uses the virtual classId(), so one method serves the subclasses; each calls it after the base
// form, and readClassVersion() mirrors that order.
void est_Kalman::writeClassVersion( esm_OutStream& outA ) const
{
	ebs_writeVersion( outA, classId(), 100 );
}

void est_Kalman::readClassVersion( esm_InStream& inA )
{
	ebs_version( inA, classId(), 100 );
}

// ---------------------------------------------------------------- est_KalmanReg

ebs_Object& est_KalmanReg::operator=( const ebs_Object& objectA )
{
	assignChecked( objectA, "ebs_Object& est_KalmanReg::operator=( const ebs_Object& objectA )", ":" );
	return *this;
}

// Goes through the overload for ebs_Object to get its class check, so a filter of another kind is
// refused even when it is assigned through a base reference.
est_Kalman& est_KalmanReg::operator=( const est_Kalman& kA )
{
	operator=( static_cast< const ebs_Object& >( kA ) );
	return *this;
}

const ebs_ClassId& est_KalmanReg::classId() const
{
	return cid( est_KalmanReg_ID );
}

esm_OutStream& est_KalmanReg::write( esm_OutStream& outA ) const
{
	est_Kalman::write( outA );
	writeClassVersion( outA );
	return outA;
}

esm_InStream& est_KalmanReg::read( esm_InStream& inA )
{
	est_Kalman::read( inA );
	readClassVersion( inA );
	return inA;
}

void est_KalmanReg::timeUpdate( float dtA )
{
	predict( dtA );
}

void est_KalmanReg::setAbsMex( float absA, ets_FloatVec cA )
{
	if( !acceptMex( cA, "void est_KalmanReg::setAbsMex( float absA, ets_FloatVec cA ): jacobian of measurement equation has wrong size" ) )
		return;
	// mexsUpdate() trims both arrays to the number of measurements it applied, so they may have to
	// grow again. After an update with 2 measurements, the third one of the next round finds size
	// 2 and extends them to 3.
	if( mexCount >= innovation.size() )
	{
		innovation.size( mexCount + 1, true );
		mexMat.ert_TmplArr< ets_FloatVec >::size( mexCount + 1, true );
	}
	// The residual is taken against the state at this moment, and mexsUpdate() does not recompute
	// it. A prediction therefore belongs before the measurements of its time step are collected.
	innovation[ mexCount ] = absA - dot( cA, state );
	mexMat[ mexCount ] = cA;
	mexCount++;
}

// Writes just the addressed element. For an off-diagonal entry the mirrored one needs its own call
// if the covariance is to stay symmetric.
void est_KalmanReg::setR( int32 rowA, int32 colA, float valueA )
{
	if( rowA < 0 || colA < 0 || rowA >= mexNoiseCov.height() || colA >= mexNoiseCov.width() )
		throw ert_RangeError( "void est_KalmanReg::setR( int32 rowA, int32 colA, float valueA ): ( %i, %i ) is outside R", rowA, colA );
	mexNoiseCov[ rowA ][ colA ] = valueA;
	mexCovDirty = true;
}

bool est_KalmanReg::mexsUpdate()
{
	const int32 kL = mexCount;
	if( kL == 0 )
	{
		mexCount = 0;
		return true;
	}
	// R, the innovation and the measurement rows are all cut to the kL collected entries, so that
	// the products below agree in size.
	resizeMexNoiseCov( kL );
	innovation.size( kL, true );
	mexMat.ert_TmplArr< ets_FloatVec >::size( kL, true );
	const ets_FloatMat& hL = mexMat;
	const ets_FloatMat htL = hL.transposed();
	// Innovation covariance S = H * P * H^T + R, of size kL x kL.
	const ets_FloatMat sL = ( hL * stateCov ) * htL + mexNoiseView();
	ets_FloatMat sInvL;
	bool okL = true;
	if( kL == 1 )
	{
		// A single measurement needs only a division. With P = 4, H = 1 and R = 1, S is 5 and its
		// inverse 0.2; the gain becomes 0.8 and the covariance 4 - 0.8 * 4 = 0.8.
		if( std::fabs( sL[ 0 ][ 0 ] ) > 1e-20f )
		{
			sInvL = zeroMat( 1, 1 );
			sInvL[ 0 ][ 0 ] = 1.0f / sL[ 0 ][ 0 ];
		}
		else
		{
			ert_print( "est_KalmanReg::mexsUpdate() : the denominator of the kalman gain is poorly conditioned" );
			okL = false;
		}
	}
	else
	{
		sInvL = sL.inverse( &okL );
	}
	// Thrown before state, stateCov or mexCount change, so the prediction and the collected
	// measurements are still there afterwards.
	if( !okL ) throw ert_Error( "Kalman: mexsUpdate: gain comp.: non-invertible!" );
	// The gain needs the covariance from before the measurement, so stateCov may be replaced only
	// after this line.
	gain = stateCov * ( htL * sInvL );
	state += gain * innovation;
	stateCov = stateCov - ( gain * hL ) * stateCov;
	mexCount = 0;
	return true;
}

// ---------------------------------------------------------------- est_KalmanSeq

ebs_Object& est_KalmanSeq::operator=( const ebs_Object& objectA )
{
	assignChecked( objectA, "ebs_Object& est_KalmanSeq::operator=( const ebs_Object& objectA )", ":" );
	return *this;
}

est_Kalman& est_KalmanSeq::operator=( const est_Kalman& kA )
{
	operator=( static_cast< const ebs_Object& >( kA ) );
	return *this;
}

const ebs_ClassId& est_KalmanSeq::classId() const
{
	return cid( est_KalmanSeq_ID );
}

esm_OutStream& est_KalmanSeq::write( esm_OutStream& outA ) const
{
	est_Kalman::write( outA );
	writeClassVersion( outA );
	return outA;
}

esm_InStream& est_KalmanSeq::read( esm_InStream& inA )
{
	est_Kalman::read( inA );
	readClassVersion( inA );
	return inA;
}

void est_KalmanSeq::timeUpdate( float dtA )
{
	predict( dtA );
}

void est_KalmanSeq::setAbsMex( float absA, ets_FloatVec cA )
{
	// Tested ahead of acceptMex(), which would refuse a full buffer silently.
	if( mexCount >= mexDim )
	{
		ert_print( "void est_KalmanSeq::setAbsMex( float absA, ets_FloatVec cA ): ignoring the measurement beyond the max number %d", mexDim );
		return;
	}
	if( !acceptMex( cA, "void est_KalmanSeq::setAbsMex( float absA, ets_FloatVec cA ): jacobian of measurement equation has wrong size" ) )
		return;
	// Keeps the raw value, not a residual, since each scalar update in mexsUpdate() moves the
	// state that the next residual refers to.
	mexValues[ mexCount ] = absA;
	mexMat[ mexCount ] = cA;
	mexCount++;
}

void est_KalmanSeq::setR( int32 rowA, int32 colA, float valueA )
{
	// The sequential update treats the measurements as uncorrelated and reads only the diagonal of
	// R. An off-diagonal value is reported and dropped without an exception.
	if( rowA != colA )
	{
		ert_print( "est_KalmanSeq::setR( * ) : addressing an off-diagonal element in the measurement covariance matrix" );
		return;
	}
	if( rowA < 0 || rowA >= mexNoiseCov.height() )
		throw ert_RangeError( "void est_KalmanSeq::setR( int32 rowA, int32 colA, float valueA ): ( %i, %i ) is outside R", rowA, colA );
	mexNoiseCov[ rowA ][ colA ] = valueA;
	mexCovDirty = true;
}

// Each measurement is a complete update whose state and covariance feed the next one. Since the
// innovation covariance sL is a scalar, no matrix has to be inverted. With nothing collected the
// loop does not run and the result is still true.
bool est_KalmanSeq::mexsUpdate()
{
	for( int32 kL = 0; kL < mexCount; kL++ )
	{
		const ets_FloatVec& hL = mexMat[ kL ];
		const float rL = mexNoiseCov[ kL ][ kL ];
		const ets_FloatVec aL = stateCov * hL;
		const float sL = dot( hL, aL ) + rL;
		const ets_FloatVec gainL = aL * ( 1.0f / sL );
		innovation[ kL ] = mexValues[ kL ] - dot( hL, state );
		state += gainL * innovation[ kL ];
		const ets_FloatMat kColL = columnMat( gainL );
		// Joseph form in two steps: p1L = ( I - K * h^T ) * P, then p1L * ( I - K * h^T )^T + r *
		// K * K^T. The row of aL can stand for h^T * P because P is symmetric. With P = 4, h = 1
		// and r = 1, K is 0.8 and p1L 0.8, and the result is 0.8 - 0.64 + 0.64 = 0.8.
		const ets_FloatMat p1L = stateCov - kColL * rowMat( aL );
		const ets_FloatVec bL = p1L * hL;
		stateCov = p1L - columnMat( bL ) * rowMat( gainL ) + ( kColL * rowMat( gainL ) ) * rL;
	}
	mexCount = 0;
	return true;
}

// ---------------------------------------------------------------- est_KalmanSRIF

ebs_Object& est_KalmanSRIF::operator=( const ebs_Object& objectA )
{
	// Does its own class check instead of calling assignChecked(), which would copy the base
	// fields only and leave the information form behind.
	if( !objectA.isKindOf( classId() ) )
		throw ert_Error( "ebs_Object& est_KalmanSRIF::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'", objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const est_KalmanSRIF& >( objectA ) );
}

est_Kalman& est_KalmanSRIF::operator=( const est_Kalman& kA )
{
	operator=( static_cast< const ebs_Object& >( kA ) );
	return *this;
}

// The whitened measurements and invTrans are left out, as mexsUpdate() and timeUpdate() compute
// them anew before reading them.
est_KalmanSRIF& est_KalmanSRIF::operator=( const est_KalmanSRIF& kA )
{
	if( &kA == this ) return *this;
	est_Kalman::operator=( static_cast< const est_Kalman& >( kA ) );
	infoMat = kA.infoMat;
	procNoiseInfoMat = kA.procNoiseInfoMat;
	mexDataEq = kA.mexDataEq;
	timeDataEq = kA.timeDataEq;
	infoVec = kA.infoVec;
	procNoiseInfoVec = kA.procNoiseInfoVec;
	mexWhitening = kA.mexWhitening;
	return *this;
}

const ebs_ClassId& est_KalmanSRIF::classId() const
{
	return cid( est_KalmanSRIF_ID );
}

esm_OutStream& est_KalmanSRIF::write( esm_OutStream& outA ) const
{
	est_Kalman::write( outA );
	writeClassVersion( outA );
	return outA;
}

esm_InStream& est_KalmanSRIF::read( esm_InStream& inA )
{
	est_Kalman::read( inA );
	readClassVersion( inA );
	// The information form is not part of the stream, so it is derived from the loaded covariances
	// once the whole object has been read.
	initFilter();
	return inA;
}

// Gives infoMat with infoMat^T * infoMat equal to the inverse of initStateCov: a variance of 4
// becomes 0.5, and 0.5 * 0.5 = 1 / 4. The covariance must be positive definite, otherwise this
// throws.
void est_KalmanSRIF::convertInitStateNoiseCov()
{
	inverseFactor( initStateCov, infoMat,
	               "void est_KalmanSRIF::convertInitStateNoiseCov() : initial state covariance matrix is not decomposable",
	               "void est_KalmanSRIF::convertInitStateNoiseCov() : decomposed initial state covariance matrix is not invertible" );
	initCovDirty = false;
}

// Builds the matrix that turns the measurement noise into unit noise, from the block of R in use.
// It is lower triangular, so whitened row k depends on measurements 0 to k only.
void est_KalmanSRIF::convertMexNoiseCov()
{
	if( mexCovSize > 0 )
		inverseFactor( mexNoiseView(), mexWhitening,
		               "void est_KalmanSRIF::convertMexNoiseCov() : measurement covariance matrix is not decomposable",
		               "void est_KalmanSRIF::convertMexNoiseCov() : decomposed measurement covariance matrix is not invertible" );
	else
		mexWhitening.clear();
	mexCovDirty = false;
}

void est_KalmanSRIF::invertTrans()
{
	bool okL = true;
	if( ( systemClass & ~2 ) != 0 )
		invTrans = explicitTrans.inverse( &okL );
	else
		// model classes 0 and 2 use the polynomial transition F once it is computed (upper
		// triangular for the usual kinematic models)
		invTrans = ets_upperTriangularInverse( transDirty ? explicitTrans : trans, &okL );
	if( !okL ) throw ert_Error( "void est_KalmanSRIF::invertTrans() : something went wrong inverting the transition function" );
}

// For classes 0 and 2, state is the one before the step, and infoMat * state is also the
// right-hand side for the predicted state, as F cancels out. For classes 1 and 3, state is taken
// as already predicted, hence the factor invTrans. With F = 2, infoMat = 3 and a state going from
// 5 to 10, both ways give 15.
void est_KalmanSRIF::computeInfoVec()
{
	invertTrans();
	if( ( systemClass & ~2 ) != 0 ) infoVec = ( infoMat * invTrans ) * state;
	else infoVec = infoMat * state;
}

void est_KalmanSRIF::initFilter()
{
	// an empty filter (as created) has nothing to prepare
	if( stateDim == 0 )
	{
		infoMat.clear();
		infoVec.clear();
		procNoiseInfoVec.clear();
		return;
	}
	convertInitStateNoiseCov();
	convertMexNoiseCov();
	// Classes 1 and 3 begin with an identity transition; it has to be set before computeInfoVec(),
	// which inverts it.
	if( ( systemClass & ~2 ) == 1 ) explicitTrans.toIdentity( stateDim );
	computeInfoVec();
	procNoiseInfoVec = zeroVec( stateDim );
}

void est_KalmanSRIF::setAbsMex( float absA, ets_FloatVec cA )
{
	if( mexCount >= mexDim )
	{
		ert_print( "void est_KalmanSRIF::setAbsMex( float absA, ets_FloatVec cA ): ignoring the measurement beyond the max number %d", mexDim );
		return;
	}
	if( !acceptMex( cA, "void est_KalmanReg::setAbsMex( float absA, ets_FloatVec cA ): jacobian of measurement equation has wrong size" ) )
		return;
	innovation[ mexCount ] = absA - dot( cA, state );
	mexValues[ mexCount ] = absA;
	mexMat[ mexCount ] = cA;
	mexCount++;
}

void est_KalmanSRIF::setR( int32 rowA, int32 colA, float valueA )
{
	if( rowA < 0 || colA < 0 || rowA >= mexNoiseCov.height() || colA >= mexNoiseCov.width() )
		throw ert_RangeError( "void est_KalmanSRIF::setR( int32 rowA, int32 colA, float valueA ): ( %i, %i ) is outside R", rowA, colA );
	mexNoiseCov[ rowA ][ colA ] = valueA;
	mexCovDirty = true;
}

void est_KalmanSRIF::timeUpdate( float dtA )
{
	// lastOp is 2 after a time update and 1 after a measurement update. The prediction starts from
	// state, which only mexsUpdate() solves from the information form, so a second time update in
	// a row would work with a state that no longer belongs to infoMat. The inserted call also
	// applies whatever has been collected.
	if( lastOp == 2 )
	{
		ert_print( "void est_KalmanSRIF::timeUpdate( float ) : time/mex updates must alternate, trying automatic repair by running the skipped operation now!" );
		mexsUpdate();
	}
	// Same condition as in computeTransition(), repeated here because that call clears it. The
	// factor of Q has to be renewed whenever Q is, and Q must be positive definite for it to
	// exist.
	if( std::fabs( dtA - dTE ) > 1e-6f || transDirty )
	{
		computeTransition( dtA );
		bool okL = true;
		procNoiseInfoMat = ets_choleskyDecompose( procNoiseCov, &okL );
		if( okL ) procNoiseInfoMat = ets_lowerTriangularInverse( procNoiseInfoMat, &okL );
		if( !okL ) throw ert_Error( "void est_KalmanSRIF::timeUpdate( float ) : something went wrong computing the process noise data equation" );
	}
	computeInfoVec();
	const int32 nL = stateDim;
	const ets_FloatMat tL = infoMat * invTrans;
	// Stacks 2n equations in the process noise w (columns 0 to n-1) and the predicted state
	// (columns n to 2n-1), with the right-hand side in the last column; n = 2 gives 4 rows and 5
	// columns. The lower rows come from putting x = F^-1 * ( x' - w ) into infoMat * x = infoVec,
	// which explains the minus sign.
	timeDataEq = zeroMat( 2 * nL + 1, 2 * nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		for( int32 jL = 0; jL < nL; jL++ )
		{
			timeDataEq[ iL ][ jL ] = procNoiseInfoMat[ iL ][ jL ];
			timeDataEq[ nL + iL ][ jL ] = -tL[ iL ][ jL ];
			timeDataEq[ nL + iL ][ nL + jL ] = tL[ iL ][ jL ];
		}
		timeDataEq[ iL ][ 2 * nL ] = procNoiseInfoVec[ iL ];
		timeDataEq[ nL + iL ][ 2 * nL ] = infoVec[ iL ];
	}
	// Clearing the noise columns below the diagonal leaves the lower n rows with the predicted
	// state alone, and these become the new infoMat and infoVec. That block need not be
	// triangular; mexsUpdate() triangularises it before solving.
	householderColumns( timeDataEq, nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		for( int32 jL = 0; jL < nL; jL++ ) infoMat[ iL ][ jL ] = timeDataEq[ nL + iL ][ nL + jL ];
		infoVec[ iL ] = timeDataEq[ nL + iL ][ 2 * nL ];
	}
	lastOp = 2;
}

bool est_KalmanSRIF::mexsUpdate()
{
	if( mexCovDirty ) convertMexNoiseCov();
	const int32 nL = stateDim;
	const int32 kL = mexCount;
	lastMexCount = kL;
	// The prior equations come first, then one row per measurement, with the right-hand side in
	// the last column: n = 2 and 3 measurements give 5 rows and 3 columns.
	mexDataEq = zeroMat( nL + 1, nL + kL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		for( int32 jL = 0; jL < nL; jL++ ) mexDataEq[ iL ][ jL ] = infoMat[ iL ][ jL ];
		mexDataEq[ iL ][ nL ] = infoVec[ iL ];
	}
	if( kL > 0 )
	{
		// Classes 0 and 1 use the measured values directly. The others work around the current
		// state: a value of 5 with a prediction of 4.5 and mexMat * state = 2 enters as 2.5.
		// Without predictedMex the values themselves are taken as differences from the prediction.
		if( uint32( systemClass ) < 2 || predictedMex.size() == 0 )
			whitenedMexValues = mexWhitening * ( uint32( systemClass ) < 2 ? mexValues : mexValues + mexMat * state );
		else
			whitenedMexValues = mexWhitening * ( mexValues - predictedMex + mexMat * state );
		whitenedMexMat = mexWhitening * mexMat;
		for( int32 rL = 0; rL < kL; rL++ )
		{
			for( int32 jL = 0; jL < nL; jL++ ) mexDataEq[ nL + rL ][ jL ] = whitenedMexMat[ rL ][ jL ];
			mexDataEq[ nL + rL ][ nL ] = whitenedMexValues[ rL ];
		}
	}
	// Also runs when nothing was collected, because the back substitution below needs infoMat in
	// upper triangular form, which a time update does not leave behind.
	householderColumns( mexDataEq, nL );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		for( int32 jL = 0; jL < nL; jL++ ) infoMat[ iL ][ jL ] = mexDataEq[ iL ][ jL ];
		infoVec[ iL ] = mexDataEq[ iL ][ nL ];
	}
	// Solves infoMat * state = infoVec. stateCov is not updated by this filter; the uncertainty is
	// held in infoMat.
	state = ets_backSubstitute( infoMat, infoVec );
	lastOp = 1;
	mexCount = 0;
	return true;
}
