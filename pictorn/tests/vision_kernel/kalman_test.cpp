// Kalman filters of the estimation library: the regular (batch), sequential and square-root
// information filters read from their text form, predicting and correcting; checked against
// the textbook equations in numpy and OpenCV's filter, and against each other.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <Eigen/Cholesky>
#include <Eigen/LU>
#include <Eigen/QR>

#include "est_Init.h"
#include "esm_MemStream.h"
#include "est_Kalman.h"
#include "python_oracle.h"
#include "vision_init_all.h"
#include "vision_test_util.h"

using namespace vision_test;

namespace
{
	// Filters are made by describing a Model, writing it as text with kalmanText() and parsing
	// that with readFilter(), so the tests also pass through the reader. A step then runs in a
	// fixed order: timeUpdate() predicts, setAbsMex() collects scalar measurements, and
	// mexsUpdate() applies them. The regular and sequential filters expose their covariance
	// directly, while the square-root filter holds a factor from which covOfSrif() recovers it for
	// comparison. Limits, warnings and refused models are checked through captured messages and
	// error texts.
	class KalmanTest : public InitAllTest
	{
	};

	ets_FloatVec vec( std::initializer_list< float > valuesA )
	{
		ets_FloatVec vL;
		for( float fL : valuesA ) vL.append( fL );
		return vL;
	}

	ets_FloatMat diag( std::initializer_list< float > valuesA )
	{
		const int32 nL = int32( valuesA.size() );
		ets_FloatMat mL( nL, nL );
		// The matrix is cleared first because the loop below sets nothing but the diagonal.
		mL.fill( 0.0f );
		int32 iL = 0;
		for( float fL : valuesA ) { mL[ iL ][ iL ] = fL; iL++; }
		return mL;
	}

	// Returns the coefficients of one matrix element as a polynomial in the time step, constant
	// term first. For example { 0.01, 0, 0.05 } at a step of 0.5 means 0.01 + 0.05 * 0.25 =
	// 0.0225.
	typedef std::function< ets_FloatVec( int32, int32 ) > CoeffFn;

	// The state size is taken from p0 and the number of measurements from r. An untouched b means
	// no control input. Both f and q must be set before kalmanText() calls them.
	struct Model
	{
		int32 systemClass = 0;
		ets_FloatMat p0;
		ets_FloatMat r;
		ets_FloatMat b;
		CoeffFn f;
		CoeffFn q;
		// An order is the number of coefficients used, not the highest power: 2 covers the
		// constant and the linear term. It may not exceed the length of the vectors that f
		// returns, or the reader refuses the model. The same holds for qOrder and q.
		int32 fOrder = 2;
		int32 qOrder = 3;
	};

	/** the filter's text form as the library writes it */
	std::string kalmanText( const char* classA, const Model& mA )
	{
		std::string tL = std::string( classA ) + " est_Kalman version = 1.00\n";
		tL += "system class = " + std::to_string( mA.systemClass ) + "\n";
		tL += "init state cov = " + toText( mA.p0 ) + "\n";
		tL += "mex noise cov = " + toText( mA.r ) + "\n";
		tL += "control input = " + toText( mA.b ) + "\n";
		const int32 nL = mA.p0.width();
		for( const char* nameL : { "transCoeff", "procNoiseCovCoeff" } )
			for( int32 iL = 0; iL < nL; iL++ )
				for( int32 jL = 0; jL < nL; jL++ )
				{
					// Both branches are of the same type, so the reference binds to the model's
					// own function without a copy. The outer loop writes the whole of F before Q.
					const CoeffFn& fnL = std::string( nameL ) == "transCoeff" ? mA.f : mA.q;
					tL += std::string( nameL ) + "[" + std::to_string( iL ) + "][" + std::to_string( jL ) + "] = " + toText( fnL( iL, jL ) ) + "\n";
				}
		tL += "dTE = 0\ntrans coeff order = " + std::to_string( mA.fOrder ) + "\nproc noise coeff order = " + std::to_string( mA.qOrder ) +
		      "\nstate pred coeff order = 0\n";
		tL += std::string( classA ) + " version = 1.00\n";
		return tL;
	}

	/** constant velocity in the plane, state ( x, y, vx, vy ): F = I + dt A, Q quadratic in dt */
	Model constantVelocity()
	{
		Model mL;
		mL.p0 = diag( { 4, 4, 1, 1 } );
		mL.r = diag( { 0.3f, 0.2f } );
		// Row x takes dt from column vx and row y from column vy, so F[0][2] and F[1][3] equal the
		// time step.
		mL.f = []( int32 iA, int32 jA ) { return vec( { iA == jA ? 1.0f : 0.0f, jA == iA + 2 ? 1.0f : 0.0f } ); };
		mL.q = []( int32 iA, int32 jA )
		{
			// Sorting the two indices gives ( 0, 2 ) and ( 2, 0 ) the same coefficients, which
			// keeps Q symmetric as a covariance has to be.
			const int32 loL = iA < jA ? iA : jA;
			const int32 hiL = iA < jA ? jA : iA;
			// The position variance grows as 0.01 + 0.05 dt^2 and the velocity variance as 0.1 dt.
			if( iA == jA ) return iA < 2 ? vec( { 0.01f, 0, 0.05f } ) : vec( { 0, 0.1f, 0 } );
			if( loL < 2 && hiL == loL + 2 ) return vec( { 0, 0, 0.02f } );
			// Zero elements still carry three coefficients, because qOrder applies to the whole
			// matrix.
			return vec( { 0, 0, 0 } );
		};
		return mL;
	}

	// K and classA must name the same class, since the text header carries the name while K
	// decides what is read.
	template< class K > K readFilter( const char* classA, const Model& mA )
	{
		return fromData< K >( kalmanText( classA, mA ) );
	}

	// Builds the row of the measurement equation that observes state component iA directly. Its
	// length has to equal the state size.
	ets_FloatVec axis( int32 nA, int32 iA )
	{
		ets_FloatVec hL( nA );
		hL.fill( 0.0f );
		hL[ iA ] = 1.0f;
		return hL;
	}

	ets_FloatMat covOfSrif( const est_KalmanSRIF& kA )
	{
		bool okL = true;
		// The filter stores R with P^-1 = R^T R, so P is the inverse of that product. An R of 0.5
		// on the diagonal stands for a variance of 4.
		ets_FloatMat pL = ( kA.infoMat.transposed() * kA.infoMat ).inverse( &okL );
		EXPECT_TRUE( okL );
		return pL;
	}
}

TEST_F( KalmanTest, ConstantVelocityTrackAgreesWithNumpyAndOpenCV )
{
	// Has to match the last argument given to the script, or the filters and the reference would
	// predict over different steps.
	const float dtL = 0.5f;
	auto rowsL = pythonRows( "kalman_cv.py", "7 25 0.5" );
	ASSERT_EQ( rowsL.size(), 25u );
	const Model mL = constantVelocity();
	est_KalmanReg regL = readFilter< est_KalmanReg >( "est_KalmanReg", mL );
	est_KalmanSeq seqL = readFilter< est_KalmanSeq >( "est_KalmanSeq", mL );
	est_KalmanSRIF srifL = readFilter< est_KalmanSRIF >( "est_KalmanSRIF", mL );
	ASSERT_EQ( regL.stateDim, 4 );
	ASSERT_EQ( regL.mexDim, 2 );
	for( size_t sL = 0; sL < rowsL.size(); sL++ )
	{
		// Columns 0-1 hold the measurements, 2-5 the state and 6-21 its covariance row by row.
		// Columns 22-25 and 26-41 hold OpenCV's state and covariance in the same layout.
		const std::vector< double >& rL = rowsL[ sL ];
		// The three filters run the same calls through their base class, so the test exercises the
		// overriding methods.
		for( est_Kalman* kL : std::initializer_list< est_Kalman* >{ &regL, &seqL, &srifL } )
		{
			// Prediction comes first, because the correction has to weigh the measurements against
			// the predicted covariance.
			kL->timeUpdate( dtL );
			kL->setAbsMex( float( rL[ 0 ] ), axis( 4, 0 ) );
			kL->setAbsMex( float( rL[ 1 ] ), axis( 4, 1 ) );
			EXPECT_TRUE( kL->mexsUpdate() );
		}
		const ets_FloatMat srifCovL = covOfSrif( srifL );
		for( int32 iL = 0; iL < 4; iL++ )
		{
			EXPECT_NEAR( regL.state[ iL ], rL[ 2 + iL ], 2e-4 ) << "step " << sL;
			// OpenCV's filter gives the same estimate
			EXPECT_NEAR( rL[ 2 + iL ], rL[ 22 + iL ], 1e-9 );
			// The regular filter was just checked against the reference, so it can serve as the
			// standard for the other two.
			EXPECT_NEAR( seqL.state[ iL ], regL.state[ iL ], 2e-4 ) << "step " << sL;
			// The square-root filter is allowed ten times the difference, 2e-3 instead of 2e-4.
			EXPECT_NEAR( srifL.state[ iL ], regL.state[ iL ], 2e-3 ) << "step " << sL;
			for( int32 jL = 0; jL < 4; jL++ )
			{
				const double pL = rL[ 6 + 4 * iL + jL ];
				EXPECT_NEAR( regL.stateCov[ iL ][ jL ], pL, 2e-4 ) << "step " << sL;
				EXPECT_NEAR( pL, rL[ 26 + 4 * iL + jL ], 1e-9 );
				EXPECT_NEAR( seqL.stateCov[ iL ][ jL ], pL, 2e-4 ) << "step " << sL;
				EXPECT_NEAR( srifCovL[ iL ][ jL ], pL, 2e-3 ) << "step " << sL;
			}
		}
	}
	// F and Q of the step, from the coefficient polynomials
	EXPECT_EQ( regL.trans[ 0 ][ 2 ], dtL );
	EXPECT_EQ( regL.trans[ 2 ][ 2 ], 1.0f );
	// With a step of 0.5 this is 0.01 + 0.05 * 0.25 = 0.0225, and the velocity variance below is
	// 0.1 * 0.5 = 0.05.
	EXPECT_FLOAT_EQ( regL.procNoiseCov[ 0 ][ 0 ], 0.01f + 0.05f * dtL * dtL );
	EXPECT_FLOAT_EQ( regL.procNoiseCov[ 3 ][ 3 ], 0.1f * dtL );
}

TEST_F( KalmanTest, TransitionPolynomialsAndTheirReuse )
{
	Model mL = constantVelocity();
	struct Case
	{
		int32 order;
		float f02;
		float f00;
	};
	// order 0: F = 0; order 1: the constant coefficients; order 2: I + dt A
	for( const Case& cL : { Case{ 0, 0, 0 }, Case{ 1, 0, 1 }, Case{ 2, 0.25f, 1 } } )
	{
		// The model still stores two coefficients per element, and the order decides how many of
		// them count. With order 1 the dt term is left out, so F[0][2] is 0 and F[0][0] stays 1.
		mL.fOrder = cL.order;
		est_KalmanReg kL = readFilter< est_KalmanReg >( "est_KalmanReg", mL );
		kL.timeUpdate( 0.25f );
		EXPECT_EQ( kL.trans[ 0 ][ 2 ], cL.f02 ) << "order " << cL.order;
		EXPECT_EQ( kL.trans[ 0 ][ 0 ], cL.f00 ) << "order " << cL.order;
	}
	mL.fOrder = 2;
	est_KalmanReg kL = readFilter< est_KalmanReg >( "est_KalmanReg", mL );
	kL.timeUpdate( 0.25f );
	// The coefficient is changed behind the filter's back, without setting transDirty. A
	// recomputed F would hold about 4 * 0.25 = 1, so the old 0.25 shows that the step, different
	// by just 5e-7, was taken as the same.
	kL.transCoeff[ 0 ][ 2 ][ 1 ] = 4.0f;
	kL.timeUpdate( 0.25f + 5e-7f );
	EXPECT_EQ( kL.trans[ 0 ][ 2 ], 0.25f ) << "the same step reuses F";
	// The step really changes here, so the coefficient set above takes effect: 4 * 0.5 = 2.
	kL.timeUpdate( 0.5f );
	EXPECT_EQ( kL.trans[ 0 ][ 2 ], 2.0f ) << "a new step recomputes F";
	kL.transCoeff[ 0 ][ 2 ][ 1 ] = 8.0f;
	// The step stays at 0.5, so it is this flag that forces the recomputation to 8 * 0.5 = 4.
	kL.transDirty = true;
	kL.timeUpdate( 0.5f );
	EXPECT_EQ( kL.trans[ 0 ][ 2 ], 4.0f ) << "a pending change recomputes F";

	// a control input adds B u
	Model cmL = constantVelocity();
	// The constructor takes width before height, so this is one column for one control value and
	// four rows for the state. Elements are addressed as [row][column].
	cmL.b = ets_FloatMat( 1, 4 );
	cmL.b.fill( 0.0f );
	cmL.b[ 2 ][ 0 ] = 2.0f;
	est_KalmanSeq ctlL = readFilter< est_KalmanSeq >( "est_KalmanSeq", cmL );
	ASSERT_EQ( ctlL.controlDim, 1 );
	ctlL.control[ 0 ] = 0.5f;
	ctlL.timeUpdate( 1.0f );
	// The state starts at zero, so the velocity comes from the control alone: 2 * 0.5 = 1.
	EXPECT_EQ( ctlL.state[ 2 ], 1.0f );
}

TEST_F( KalmanTest, MeasurementCollectionLimitsAndWarnings )
{
	const Model mL = constantVelocity();
	PrintCapture captureL;
	est_KalmanReg regL = readFilter< est_KalmanReg >( "est_KalmanReg", mL );
	// an empty update changes nothing
	regL.state[ 0 ] = 3.0f;
	// With nothing collected the update reports success and leaves the state alone, without a
	// warning.
	EXPECT_TRUE( regL.mexsUpdate() );
	EXPECT_EQ( regL.state[ 0 ], 3.0f );
	EXPECT_TRUE( captureL.texts().empty() );

	// the ( m + 1 )-th scalar measurement is ignored silently
	for( int32 iL = 0; iL < 3; iL++ ) regL.setAbsMex( 1.0f, axis( 4, iL ) );
	EXPECT_EQ( regL.mexCount, 2 );
	EXPECT_TRUE( captureL.texts().empty() );
	// a measurement vector of the wrong size is reported and dropped
	est_KalmanReg reg2L = readFilter< est_KalmanReg >( "est_KalmanReg", mL );
	// The row has two elements where the state has four.
	reg2L.setAbsMex( 1.0f, vec( { 1, 0 } ) );
	EXPECT_EQ( reg2L.mexCount, 0 );
	ASSERT_EQ( captureL.texts().size(), 1u );
	EXPECT_EQ( captureL.texts()[ 0 ], "void est_KalmanReg::setAbsMex( float absA, ets_FloatVec cA ): jacobian of measurement equation has wrong size" );

	// the sequential filter refuses the measurement beyond m (it would write past its arrays)
	est_KalmanSeq seqL = readFilter< est_KalmanSeq >( "est_KalmanSeq", mL );
	captureL.texts().clear();
	// Unlike the regular filter above, this one prints a warning for the third measurement.
	for( int32 iL = 0; iL < 3; iL++ ) seqL.setAbsMex( 1.0f, axis( 4, iL ) );
	EXPECT_EQ( seqL.mexCount, 2 );
	EXPECT_EQ( captureL.texts().size(), 1u );
	// Uses up the two collected measurements, so the vector form below starts with an empty
	// collection.
	seqL.mexsUpdate();
	// the vector form keeps the first m
	captureL.texts().clear();
	// Width 4 and height 3: one row of state size for each of the three measurements.
	ets_FloatMat hL( 4, 3 );
	for( int32 iL = 0; iL < 3; iL++ ) hL[ iL ] = axis( 4, iL );
	seqL.setAbsMex( vec( { 1, 2, 3 } ), hL );
	EXPECT_EQ( seqL.mexCount, 2 );
	ASSERT_EQ( captureL.texts().size(), 1u );
	EXPECT_EQ( captureL.texts()[ 0 ],
	           "void est_KalmanReg::setAbsMex( const ets_FloatVec& absA, const ets_FloatMat& cA ) : ignoring all measurements that exceed the max number 2" );

	// setR: the sequential filter only takes the diagonal
	captureL.texts().clear();
	// Handling measurements one after another requires noise that is uncorrelated between them, so
	// an off-diagonal value is reported and not stored.
	seqL.setR( 0, 1, 5.0f );
	EXPECT_EQ( seqL.mexNoiseCov[ 0 ][ 1 ], 0.0f );
	ASSERT_EQ( captureL.texts().size(), 1u );
	EXPECT_EQ( captureL.texts()[ 0 ], "est_KalmanSeq::setR( * ) : addressing an off-diagonal element in the measurement covariance matrix" );
	seqL.setR( 1, 1, 5.0f );
	EXPECT_EQ( seqL.mexNoiseCov[ 1 ][ 1 ], 5.0f );
	// The regular filter inverts the full matrix and can therefore take correlated noise.
	regL.setR( 0, 1, 0.05f );
	EXPECT_EQ( regL.mexNoiseCov[ 0 ][ 1 ], 0.05f );
	// The size read from the model, here 2, is the upper limit for later changes.
	EXPECT_EQ( errorOf( [ & ] { regL.resizeMexNoiseCov( 3 ); } ),
	           "ert_Error void est_Kalman::resizeMexNoiseCov( int32 ) : can't blow up the measurement matrix to a size greater than the intial size." );
}

TEST_F( KalmanTest, SingularInnovationIsReportedAndKeepsTheMeasurement )
{
	Model mL = constantVelocity();
	// With P and R both zero the innovation h P h^T + R is 0 and no gain exists. The test makes no
	// prediction first, since that would add Q to P and hide the case.
	mL.p0 = diag( { 0, 0, 0, 0 } );
	mL.r = diag( { 0, 0 } );
	PrintCapture captureL;
	est_KalmanReg kL = readFilter< est_KalmanReg >( "est_KalmanReg", mL );
	kL.setAbsMex( 2.0f, axis( 4, 0 ) );
	EXPECT_EQ( errorOf( [ & ] { kL.mexsUpdate(); } ), "ert_Error Kalman: mexsUpdate: gain comp.: non-invertible!" );
	ASSERT_EQ( captureL.texts().size(), 1u );
	EXPECT_EQ( captureL.texts()[ 0 ], "est_KalmanReg::mexsUpdate() : the denominator of the kalman gain is poorly conditioned" );
	// The failed update leaves the collection and the state as they were, so the next measurement
	// joins the first and takes the filter into the two-measurement case.
	EXPECT_EQ( kL.mexCount, 1 );
	EXPECT_EQ( kL.state[ 0 ], 0.0f );
	// two measurements: the matrix inverse fails
	kL.setAbsMex( 1.0f, axis( 4, 1 ) );
	EXPECT_EQ( errorOf( [ & ] { kL.mexsUpdate(); } ), "ert_Error Kalman: mexsUpdate: gain comp.: non-invertible!" );
	EXPECT_EQ( kL.mexCount, 2 );
}

TEST_F( KalmanTest, TextFormRoundTripsAndBadModelsAreRefused )
{
	const Model mL = constantVelocity();
	for( const char* classL : { "est_KalmanReg", "est_KalmanSeq", "est_KalmanSRIF" } )
	{
		const std::string textL = kalmanText( classL, mL );
		ebs_ObjectPtr objL;
		// Creating the object by class name and reading it through the base class checks that the
		// three filters are registered.
		objL.create( ebs_classId( classL ) );
		objL->fromString( textL.c_str() );
		// The matrices come back exactly as given, so that part of the input is reused. The writer
		// pads the values from "dTE" on into a column, so those lines are spelled out.
		EXPECT_EQ( toText( *objL ), textL.substr( 0, textL.find( "dTE" ) ) + "dTE =                    0\ntrans coeff order =      2\nproc noise coeff order = 3\nstate pred coeff order = 0\n" + classL + " version = 1.00\n" );
		ebs_ObjectPtr binL;
		binL.create( ebs_classId( classL ) );
		const std::string bytesL = toText( *objL, esm_IO_BINARY );
		esm_InMemStream inL( bytesL.data(), int64( bytesL.size() ), esm_IO_BINARY );
		binL->read( inL );
		EXPECT_EQ( toText( *binL ), toText( *objL ) );
		// Comparing text shows that the copy carries the model data as well as the class.
		ebs_ObjectPtr copyL = objL->clone();
		EXPECT_EQ( toText( *copyL ), toText( *objL ) );
	}
	// One way to spoil a valid model, together with a piece of the error text it must cause.
	struct Bad
	{
		const char* name;
		std::function< void( Model& ) > change;
		const char* text;
	};
	// F stores two coefficients and Q three, so orders 3 and 4 are each one too many. Matrix sizes
	// are given as width, height but reported as rows x columns, so ( 2, 3 ) appears as 3 x 2.
	const Bad badL[] =
	{
		{ "order beyond the coefficients", []( Model& mA ) { mA.fOrder = 3; }, "trans coeff order 3 exceeds the stored transition coefficients" },
		{ "noise order beyond", []( Model& mA ) { mA.qOrder = 4; }, "proc noise coeff order 4 exceeds" },
		{ "R not square", []( Model& mA ) { mA.r = ets_FloatMat( 2, 3 ); mA.r.fill( 0.0f ); }, "the measurement covariance is 3 x 2, not square" },
		{ "B of another height", []( Model& mA ) { mA.b = ets_FloatMat( 1, 3 ); mA.b.fill( 0.0f ); }, "the control input has 3 rows for a state of size 4" },
	};
	for( const Bad& bL : badL )
	{
		// A fresh model for each case keeps the changes from adding up.
		Model changedL = constantVelocity();
		bL.change( changedL );
		EXPECT_NE( errorOf( [ & ] { readFilter< est_KalmanReg >( "est_KalmanReg", changedL ); } ).find( bL.text ), std::string::npos ) << bL.name;
	}
	est_KalmanReg regL;
	// The cast selects the assignment from a general object, which compares classes at run time.
	EXPECT_EQ( errorOf( [ & ] { regL = static_cast< const ebs_Object& >( est_KalmanSeq() ); } ),
	           "ert_Error ebs_Object& est_KalmanReg::operator=( const ebs_Object& objectA ): cannot convert class 'est_KalmanSeq&' into 'est_KalmanReg&'" );
}

TEST_F( KalmanTest, SquareRootFilterAlternatesAndChecksItsCovariances )
{
	Model mL = constantVelocity();
	PrintCapture captureL;
	est_KalmanSRIF kL = readFilter< est_KalmanSRIF >( "est_KalmanSRIF", mL );
	kL.timeUpdate( 0.5f );
	kL.setAbsMex( 1.0f, axis( 4, 0 ) );
	EXPECT_TRUE( captureL.texts().empty() );
	// A measurement is still waiting, so the filter runs the skipped correction itself, warns
	// once, and then predicts.
	kL.timeUpdate( 0.5f );
	ASSERT_EQ( captureL.texts().size(), 1u );
	EXPECT_EQ( captureL.texts()[ 0 ],
	           "void est_KalmanSRIF::timeUpdate( float ) : time/mex updates must alternate, trying automatic repair by running the skipped operation now!" );
	// the pending measurement went in before the second prediction
	EXPECT_EQ( kL.mexCount, 0 );
	// Tells how many measurements the last correction used, after mexCount has gone back to 0.
	EXPECT_EQ( kL.lastMexCount, 1 );
	// The state started at zero, so a positive x shows that the measurement of 1 was applied.
	EXPECT_GT( kL.state[ 0 ], 0.0f );
	EXPECT_EQ( kL.lastOp, 2 );
	// two measurement updates in a row are fine; with nothing pending x is recomputed from [R z]
	kL.mexsUpdate();
	// A copy, because the next update writes the state again.
	const ets_FloatVec xL = kL.state;
	kL.mexsUpdate();
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_NEAR( kL.state[ iL ], xL[ iL ], 1e-5 );
	EXPECT_EQ( captureL.texts().size(), 1u );

	// model class 1: the transition is the identity (a random walk)
	Model walkL = constantVelocity();
	// The model still supplies constant-velocity coefficients, so the results below also show that
	// this class ignores them.
	walkL.systemClass = 1;
	est_KalmanSRIF wL = readFilter< est_KalmanSRIF >( "est_KalmanSRIF", walkL );
	ASSERT_EQ( wL.explicitTrans.height(), 4 );
	wL.timeUpdate( 0.5f );
	const ets_FloatMat pL = covOfSrif( wL );
	EXPECT_NEAR( pL[ 0 ][ 0 ], 4.0f + 0.01f + 0.05f * 0.25f, 1e-4 );
	EXPECT_NEAR( pL[ 0 ][ 2 ], 0.02f * 0.25f, 1e-4 );

	Model badL = constantVelocity();
	// A negative variance has no real square root, so the factorisation of P0 fails while the
	// filter is read.
	badL.p0 = diag( { 1, -1, 1, 1 } );
	EXPECT_EQ( errorOf( [ & ] { readFilter< est_KalmanSRIF >( "est_KalmanSRIF", badL ); } ),
	           "ert_Error void est_KalmanSRIF::convertInitStateNoiseCov() : initial state covariance matrix is not decomposable" );
	badL = constantVelocity();
	// The square-root filter refuses a zero variance at once, whereas est_KalmanReg reads such a
	// model and fails later, at the update.
	badL.r = diag( { 0.3f, 0 } );
	EXPECT_EQ( errorOf( [ & ] { readFilter< est_KalmanSRIF >( "est_KalmanSRIF", badL ); } ),
	           "ert_Error void est_KalmanSRIF::convertMexNoiseCov() : measurement covariance matrix is not decomposable" );
}

TEST_F( KalmanTest, SquareRootStepsMatchEigenFactorisations )
{
	const Model mL = constantVelocity();
	est_KalmanSRIF kL = readFilter< est_KalmanSRIF >( "est_KalmanSRIF", mL );
	// after the read: R = L^-1 of the Cholesky factor of P0 (Eigen's LLT)
	Eigen::Matrix4d p0L = Eigen::Matrix4d::Zero();
	for( int32 iL = 0; iL < 4; iL++ ) p0L( iL, iL ) = mL.p0[ iL ][ iL ];
	// For P0 = diag( 4, 4, 1, 1 ) the factor L is diag( 2, 2, 1, 1 ) and its inverse diag( 0.5,
	// 0.5, 1, 1 ).
	const Eigen::Matrix4d lInvL = Eigen::LLT< Eigen::Matrix4d >( p0L ).matrixL().toDenseMatrix().inverse();
	for( int32 iL = 0; iL < 4; iL++ )
		for( int32 jL = 0; jL < 4; jL++ ) EXPECT_NEAR( kL.infoMat[ iL ][ jL ], lInvL( iL, jL ), 1e-6 );

	kL.timeUpdate( 0.5f );
	// the measurement update triangularises [R z; W H  W y]: its R equals Eigen's QR of the stack up to row signs
	Eigen::MatrixXd stackL = Eigen::MatrixXd::Zero( 6, 5 );
	// The first four rows are copied after the prediction and before the update, which overwrites
	// infoMat and infoVec.
	for( int32 iL = 0; iL < 4; iL++ )
	{
		for( int32 jL = 0; jL < 4; jL++ ) stackL( iL, jL ) = kL.infoMat[ iL ][ jL ];
		stackL( iL, 4 ) = kL.infoVec[ iL ];
	}
	const float zL[ 2 ] = { 1.5f, -0.75f };
	// Must equal the diagonal of r in constantVelocity(), since the filter weighs its measurements
	// with that matrix.
	const float rL[ 2 ] = { 0.3f, 0.2f };
	for( int32 kL2 = 0; kL2 < 2; kL2++ )
	{
		// Dividing by the standard deviation gives each measurement row unit variance. For r = 0.2
		// the factor is about 2.236, which turns -0.75 into about -1.677.
		stackL( 4 + kL2, kL2 ) = 1.0 / std::sqrt( double( rL[ kL2 ] ) );
		stackL( 4 + kL2, 4 ) = double( zL[ kL2 ] ) / std::sqrt( double( rL[ kL2 ] ) );
		kL.setAbsMex( zL[ kL2 ], axis( 4, kL2 ) );
	}
	kL.mexsUpdate();
	// Eigen keeps R in the upper triangle and the Householder vectors below it, so the lower part
	// has to be masked out.
	const Eigen::MatrixXd qrL = Eigen::HouseholderQR< Eigen::MatrixXd >( stackL ).matrixQR().triangularView< Eigen::Upper >();
	for( int32 iL = 0; iL < 4; iL++ )
	{
		// A QR factor is unique up to the sign of each row. If the diagonals are 2 and -2, signL
		// is -1 and the whole row is flipped, including its element of z.
		const double signL = ( qrL( iL, iL ) < 0 ) == ( kL.infoMat[ iL ][ iL ] < 0 ) ? 1.0 : -1.0;
		for( int32 jL = 0; jL < 4; jL++ )
		{
			EXPECT_NEAR( kL.infoMat[ iL ][ jL ], signL * qrL( iL, jL ), 1e-4 ) << iL << "," << jL;
		}
		EXPECT_NEAR( kL.infoVec[ iL ], signL * qrL( iL, 4 ), 1e-4 );
	}
	// and x solves R x = z
	const Eigen::Vector4d xL = qrL.topLeftCorner( 4, 4 ).triangularView< Eigen::Upper >().solve( qrL.block( 0, 4, 4, 1 ) );
	// No sign correction is needed here: flipping a row of R flips its element of z too, which
	// leaves x unchanged.
	for( int32 iL = 0; iL < 4; iL++ ) EXPECT_NEAR( kL.state[ iL ], xL( iL ), 1e-4 );
}
