#include "est_Eigen.h"

#include <cmath>
#include <vector>

#include "ebs_Framework.h"
#include "ebs_Sort.h"

namespace
{
	typedef std::vector< double > DVec;

#if defined( __x86_64__ ) && defined( __GNUC__ ) && !defined( __clang__ )
#define EST_AVX2_CLONES __attribute__( ( target_clones( "avx2", "default" ) ) )
#else
#define EST_AVX2_CLONES
#endif

	// Four doubles side by side; every lane does the operations its element does on its own
	// (no fused multiply-add), so the results are those of the element-by-element loops.
	typedef double est_D4 __attribute__( ( vector_size( 32 ) ) );
	typedef double est_D4u __attribute__( ( vector_size( 32 ), aligned( 8 ), may_alias ) );
	typedef float est_F4 __attribute__( ( vector_size( 16 ) ) );
	typedef float est_F4u __attribute__( ( vector_size( 16 ), aligned( 4 ), may_alias ) );

	const double est_PIVOT_MIN = 1e-20;

	// keeps a divisor away from zero: tiny values become +-1e-20, an exact 0 becomes -1e-20
	double est_guard( double vA )
	{
		if( vA == 0.0 ) return -est_PIVOT_MIN;
		if( std::fabs( vA ) < est_PIVOT_MIN ) return vA < 0.0 ? -est_PIVOT_MIN : est_PIVOT_MIN;
		return vA;
	}

	/** symmetric tridiagonal matrix: d[ i ] the diagonal, e[ i ] between rows i - 1 and i (e[ 0 ] unused) */
	struct est_Tridiagonal
	{
		explicit est_Tridiagonal( const ets_FloatMat& tA )
		{
			nE = tA.height();
			dE.assign( nE, 0.0f );
			eE.assign( nE, 0.0f );
			for( int32 iL = 0; iL < nE; iL++ )
			{
				dE[ iL ] = tA[ iL ][ iL ];
				if( iL > 0 ) eE[ iL ] = tA[ iL ][ iL - 1 ];
			}
		}

		// w = T * v in double
		void mul( const DVec& vA, DVec& wA ) const
		{
			wA.assign( nE, 0.0 );
			for( int32 iL = 0; iL < nE; iL++ )
			{
				double sL = double( dE[ iL ] ) * vA[ iL ];
				if( iL > 0 ) sL += double( eE[ iL ] ) * vA[ iL - 1 ];
				if( iL + 1 < nE ) sL += double( eE[ iL + 1 ] ) * vA[ iL + 1 ];
				wA[ iL ] = sL;
			}
		}

		int32 nE;
		std::vector< float > dE;
		std::vector< float > eE;
	};

	/** factorisation of T - lambda I without pivoting */
	struct est_Factor
	{
		void factor( const est_Tridiagonal& tA, double lambdaA )
		{
			int32 nL = tA.nE;
			pE.assign( nL, 0.0 );
			lE.assign( nL, 0.0 );
			if( nL == 0 ) return;
			pE[ 0 ] = est_guard( double( tA.dE[ 0 ] ) - lambdaA );
			for( int32 iL = 1; iL < nL; iL++ )
			{
				lE[ iL ] = double( tA.eE[ iL ] ) / pE[ iL - 1 ];
				pE[ iL ] = est_guard( ( double( tA.dE[ iL ] ) - lambdaA ) - lE[ iL ] * double( tA.eE[ iL ] ) );
			}
		}

		// solves ( T - lambda I ) y = b in place
		void solve( const est_Tridiagonal& tA, DVec& yA ) const
		{
			int32 nL = tA.nE;
			if( nL == 0 ) return;
			for( int32 iL = 1; iL < nL; iL++ ) yA[ iL ] -= lE[ iL ] * yA[ iL - 1 ];
			yA[ nL - 1 ] /= pE[ nL - 1 ];
			for( int32 iL = nL - 2; iL >= 0; iL-- ) yA[ iL ] = ( yA[ iL ] - double( tA.eE[ iL + 1 ] ) * yA[ iL + 1 ] ) / pE[ iL ];
		}

		DVec pE;
		DVec lE;
	};

	double est_dot( const DVec& aA, const DVec& bA )
	{
		double sL = 0.0;
		for( size_t iL = 0; iL < aA.size(); iL++ ) sL += aA[ iL ] * bA[ iL ];
		return sL;
	}

	// normalises in place, returns the squared norm before
	double est_normalize( DVec& vA )
	{
		double n2L = est_dot( vA, vA );
		if( n2L > 0.0 )
		{
			double fL = 1.0 / std::sqrt( n2L );
			for( double& xL : vA ) xL *= fL;
		}
		return n2L;
	}

	// removes the components along the (unit) vectors of basisA, one after the other: each
	// projection off a basis vector and the dot product with the next (summed in index order,
	// as est_dot sums) in one pass
	void est_orthogonalize( DVec& vA, const std::vector< DVec >& basisA )
	{
		if( basisA.empty() ) return;
		const size_t nL = vA.size();
		double* vL = vA.data();
		double pL = est_dot( basisA[ 0 ], vA );
		for( size_t jL = 0; jL < basisA.size(); jL++ )
		{
			const double* bL = basisA[ jL ].data();
			if( jL + 1 == basisA.size() )
			{
				for( size_t iL = 0; iL < nL; iL++ ) vL[ iL ] -= pL * bL[ iL ];
				break;
			}
			const double* nextL = basisA[ jL + 1 ].data();
			double sL = 0.0;
			for( size_t iL = 0; iL < nL; iL++ )
			{
				const double xL = vL[ iL ] - pL * bL[ iL ];
				vL[ iL ] = xL;
				sL += nextL[ iL ] * xL;
			}
			pL = sL;
		}
	}

	/** uniform values in [-0.5, 0.5) from the library's generator: each draw is
	 *  x = ebs_random( x ). After the first draw x is k / 2147483647 for the generator's
	 *  integer state k (1 <= k < 2^31 - 1), from which ebs_random( double ) takes k back
	 *  exactly (k within 2^-21 of its rounded product, far inside the half it adds before it
	 *  rounds down), so the later draws step k with the integer generator and divide as it
	 *  does: the same values, without the conversions on the chain from one draw to the next */
	struct est_RandomSource
	{
		explicit est_RandomSource( double seedA ) : xE( seedA ) {}
		void seed( double seedA )
		{
			xE = seedA;
			stateKnownE = false;
		}
		double next()
		{
			if( stateKnownE )
			{
				kE = ebs_random( kE );
				xE = kE / 2147483647.0;
			}
			else
			{
				xE = ebs_random( xE );
				kE = int32( std::floor( 0.5 + xE * 2147483647.0 ) );
				stateKnownE = true;
			}
			return xE;
		}
		void fill( DVec& vA, int32 nA )
		{
			vA.assign( nA, 0.0 );
			for( int32 iL = 0; iL < nA; iL++ ) vA[ iL ] = next() - 0.5;
		}
		double xE;
		int32 kE = 0;
		bool stateKnownE = false;
	};

	/** The start vectors are kept in groups of four, element by element: element k of start
	 *  vector 4 g + j at [ ( g n + k ) 4 + j ], so that a group's four vectors go through each
	 *  step side by side, one in each lane. */

	/** each vector s of the groups [ firstA, lastA ) becomes s - ( y . s ) y, the dot product
	 *  summed in index order as est_dot sums; four groups (then two) at a time */
	EST_AVX2_CLONES void est_deflateGroups( double* startsA, const double* yA, int32 nA, int32 firstA, int32 lastA )
	{
		const size_t strideL = size_t( nA ) * 4;
		int32 gL = firstA;
		for( ; gL + 4 <= lastA; gL += 4 )
		{
			double* aL = startsA + size_t( gL ) * strideL;
			double* bL = aL + strideL;
			double* cL = bL + strideL;
			double* dL = cL + strideL;
			est_D4 paL = {}, pbL = {}, pcL = {}, pdL = {};
			for( int32 kL = 0; kL < nA; kL++ )
			{
				paL += yA[ kL ] * *reinterpret_cast< const est_D4u* >( aL + 4 * kL );
				pbL += yA[ kL ] * *reinterpret_cast< const est_D4u* >( bL + 4 * kL );
				pcL += yA[ kL ] * *reinterpret_cast< const est_D4u* >( cL + 4 * kL );
				pdL += yA[ kL ] * *reinterpret_cast< const est_D4u* >( dL + 4 * kL );
			}
			for( int32 kL = 0; kL < nA; kL++ )
			{
				*reinterpret_cast< est_D4u* >( aL + 4 * kL ) -= paL * yA[ kL ];
				*reinterpret_cast< est_D4u* >( bL + 4 * kL ) -= pbL * yA[ kL ];
				*reinterpret_cast< est_D4u* >( cL + 4 * kL ) -= pcL * yA[ kL ];
				*reinterpret_cast< est_D4u* >( dL + 4 * kL ) -= pdL * yA[ kL ];
			}
		}
		for( ; gL + 2 <= lastA; gL += 2 )
		{
			double* aL = startsA + size_t( gL ) * strideL;
			double* bL = aL + strideL;
			est_D4 paL = {}, pbL = {};
			for( int32 kL = 0; kL < nA; kL++ )
			{
				paL += yA[ kL ] * *reinterpret_cast< const est_D4u* >( aL + 4 * kL );
				pbL += yA[ kL ] * *reinterpret_cast< const est_D4u* >( bL + 4 * kL );
			}
			for( int32 kL = 0; kL < nA; kL++ )
			{
				*reinterpret_cast< est_D4u* >( aL + 4 * kL ) -= paL * yA[ kL ];
				*reinterpret_cast< est_D4u* >( bL + 4 * kL ) -= pbL * yA[ kL ];
			}
		}
		for( ; gL < lastA; gL++ )
		{
			double* aL = startsA + size_t( gL ) * strideL;
			est_D4 paL = {};
			for( int32 kL = 0; kL < nA; kL++ ) paL += yA[ kL ] * *reinterpret_cast< const est_D4u* >( aL + 4 * kL );
			for( int32 kL = 0; kL < nA; kL++ ) *reinterpret_cast< est_D4u* >( aL + 4 * kL ) -= paL * yA[ kL ];
		}
	}

	/** the four vectors of one group, each normalised as est_normalize does and solved against
	 *  the factorisation ( lA, pA; eA the off-diagonal ) as est_Factor::solve does, into outA
	 *  (the same layout); n2A receives each solution's squared norm */
	EST_AVX2_CLONES void est_solveGroup( const double* groupA, double* outA, const double* lA, const double* pA, const float* eA, int32 nA, double* n2A )
	{
		est_D4 n2L = {};
		for( int32 kL = 0; kL < nA; kL++ )
		{
			const est_D4 xL = *reinterpret_cast< const est_D4u* >( groupA + 4 * kL );
			n2L += xL * xL;
		}
		est_D4 fL;
		for( int32 jL = 0; jL < 4; jL++ ) fL[ jL ] = n2L[ jL ] > 0.0 ? 1.0 / std::sqrt( n2L[ jL ] ) : 1.0;
		est_D4 prevL = *reinterpret_cast< const est_D4u* >( groupA ) * fL;
		*reinterpret_cast< est_D4u* >( outA ) = prevL;
		for( int32 iL = 1; iL < nA; iL++ )
		{
			prevL = *reinterpret_cast< const est_D4u* >( groupA + 4 * iL ) * fL - lA[ iL ] * prevL;
			*reinterpret_cast< est_D4u* >( outA + 4 * iL ) = prevL;
		}
		prevL /= pA[ nA - 1 ];
		*reinterpret_cast< est_D4u* >( outA + 4 * ( nA - 1 ) ) = prevL;
		est_D4 sumL = {};
		for( int32 iL = nA - 2; iL >= 0; iL-- )
		{
			prevL = ( *reinterpret_cast< const est_D4u* >( outA + 4 * iL ) - double( eA[ iL + 1 ] ) * prevL ) / pA[ iL ];
			*reinterpret_cast< est_D4u* >( outA + 4 * iL ) = prevL;
		}
		for( int32 kL = 0; kL < nA; kL++ )
		{
			const est_D4 xL = *reinterpret_cast< const est_D4u* >( outA + 4 * kL );
			sumL += xL * xL;
		}
		for( int32 jL = 0; jL < 4; jL++ ) n2A[ jL ] = sumL[ jL ];
	}

	/** inverse iteration for the eigenvalues of one tridiagonal matrix */
	class est_VectorFinder
	{
	public:
		est_VectorFinder( const est_Tridiagonal& tA, const ebs_FloatArr& valuesA )
			: tE( tA ), randomE( 0.0 )
		{
			int32 nL = tE.nE;
			double l0L = valuesA.size() > 0 ? double( valuesA[ 0 ] ) : 0.0;
			randomE.seed( std::fabs( l0L ) < 1.0 ? l0L : 1.0 / l0L );
			countE = nL < 100 ? nL : 100;
			groupsE = ( countE + 3 ) / 4;
			startE.assign( size_t( groupsE ) * size_t( nL ) * 4, 0.0 );
			solvedE.assign( size_t( nL ) * 4, 0.0 );
			for( int32 vL = 0; vL < countE; vL++ )
			{
				double* sL = startE.data() + size_t( vL / 4 ) * size_t( nL ) * 4 + size_t( vL % 4 );
				for( int32 kL = 0; kL < nL; kL++ )
				{
					sL[ 4 * kL ] = randomE.next() - 0.5;
				}
			}
		}

		/** the vector of value index iA of valuesA; false when it is not found or rejected */
		bool find( const ebs_FloatArr& valuesA, int32 iA, DVec& yA, double& lambdaA )
		{
			int32 nL = tE.nE;
			double lambdaL = valuesA[ iA ];
			est_Factor facL;
			facL.factor( tE, lambdaL );

			// the start vectors in order, four at a time; the first whose solution's squared norm
			// passes 10000 ends the search, the best so far is taken
			double bestL = -1.0;
			yA.assign( size_t( nL ), 0.0 );
			bool doneL = false;
			for( int32 gL = 0; gL < groupsE && !doneL && nL > 0; gL++ )
			{
				double n2L[ 4 ];
				est_solveGroup( startE.data() + size_t( gL ) * size_t( nL ) * 4, solvedE.data(), facL.lE.data(), facL.pE.data(), tE.eE.data(), nL, n2L );
				for( int32 jL = 0; jL < 4 && 4 * gL + jL < countE; jL++ )
				{
					if( n2L[ jL ] > bestL )
					{
						bestL = n2L[ jL ];
						for( int32 kL = 0; kL < nL; kL++ ) yA[ size_t( kL ) ] = solvedE[ size_t( 4 * kL + jL ) ];
					}
					if( bestL > 10000.0 )
					{
						doneL = true;
						break;
					}
				}
			}
			if( !( bestL > 1.0 ) ) return false;
			est_normalize( yA );

			// Rayleigh quotient steps: w = T y with the quotient y . w in one pass, then the
			// residual | w / mu - y |^2 beside the factorisation of T - mu I and the forward
			// substitution of y (into z, taken only when the residual still falls), then the
			// back substitution
			DVec& wL = workE;
			DVec& zL = nextE;
			wL.resize( size_t( nL ) );
			zL.resize( size_t( nL ) );
			facL.pE.resize( size_t( nL ) );
			facL.lE.resize( size_t( nL ) );
			double prevL = 0.0;
			for( int32 stepL = 0; stepL < 100; stepL++ )
			{
				double muL = est_guard( mulDot( yA, wL ) );
				double resL = residualFactorForward( yA, wL, muL, facL, zL );
				if( stepL >= 3 && !( resL < prevL ) ) break;
				prevL = resL;
				const double* pL = facL.pE.data();
				const float* eL = tE.eE.data();
				zL[ size_t( nL - 1 ) ] /= pL[ nL - 1 ];
				for( int32 iL = nL - 2; iL >= 0; iL-- ) zL[ size_t( iL ) ] = ( zL[ size_t( iL ) ] - double( eL[ iL + 1 ] ) * zL[ size_t( iL + 1 ) ] ) / pL[ iL ];
				yA.swap( zL );
				est_normalize( yA );
			}
			lambdaA = est_guard( mulDot( yA, wL ) );

			// a later value lies nearer: the vector belongs to another eigenvalue
			for( int32 jL = iA + 1; jL < valuesA.size(); jL++ )
			{
				double dL = double( valuesA[ jL ] ) - lambdaA;
				double d0L = lambdaL - lambdaA;
				if( dL * dL < d0L * d0L ) return false;
			}

			for( double& xL : yA ) xL = double( float( xL ) );
			est_orthogonalize( yA, acceptedE );
			if( !( est_dot( yA, yA ) > 0.99 ) ) return false;
			est_normalize( yA );
			acceptedE.push_back( yA );
			deflateStarts( yA );
			return true;
		}

		/** wA = T yA as est_Tridiagonal::mul forms it; returns yA . wA summed in index order */
		double mulDot( const DVec& yA, DVec& wA ) const
		{
			const int32 nL = tE.nE;
			const float* dL = tE.dE.data();
			const float* eL = tE.eE.data();
			const double* yL = yA.data();
			double* wL = wA.data();
			double dotL = 0.0;
			for( int32 iL = 0; iL < nL; iL++ )
			{
				double sL = double( dL[ iL ] ) * yL[ iL ];
				if( iL > 0 ) sL += double( eL[ iL ] ) * yL[ iL - 1 ];
				if( iL + 1 < nL ) sL += double( eL[ iL + 1 ] ) * yL[ iL + 1 ];
				wL[ iL ] = sL;
				dotL += yL[ iL ] * sL;
			}
			return dotL;
		}

		/** the sum over k of ( wA[ k ] / muA - yA[ k ] )^2 in index order; beside it facA becomes
		 *  the factorisation of T - muA I (as est_Factor::factor forms it) and zA the forward
		 *  substitution of yA through it (as est_Factor::solve's first pass) */
		double residualFactorForward( const DVec& yA, const DVec& wA, double muA, est_Factor& facA, DVec& zA ) const
		{
			const int32 nL = tE.nE;
			if( nL == 0 ) return 0.0;
			const float* dL = tE.dE.data();
			const float* eL = tE.eE.data();
			const double* yL = yA.data();
			const double* wL = wA.data();
			double* pL = facA.pE.data();
			double* lL = facA.lE.data();
			double* zL = zA.data();
			double r0L = wL[ 0 ] / muA - yL[ 0 ];
			double resL = r0L * r0L;
			lL[ 0 ] = 0.0;
			pL[ 0 ] = est_guard( double( dL[ 0 ] ) - muA );
			zL[ 0 ] = yL[ 0 ];
			for( int32 iL = 1; iL < nL; iL++ )
			{
				const double rL = wL[ iL ] / muA - yL[ iL ];
				resL += rL * rL;
				const double fL = double( eL[ iL ] ) / pL[ iL - 1 ];
				lL[ iL ] = fL;
				pL[ iL ] = est_guard( ( double( dL[ iL ] ) - muA ) - fL * double( eL[ iL ] ) );
				zL[ iL ] = yL[ iL ] - fL * zL[ iL - 1 ];
			}
			return resL;
		}

		/** every start vector s becomes s - ( y . s ) y */
		void deflateStarts( const DVec& yA ) { est_deflateGroups( startE.data(), yA.data(), tE.nE, 0, groupsE ); }

		// a random unit vector orthogonal to the accepted vectors and to extraA
		DVec randomOrthogonal( const std::vector< DVec >& extraA )
		{
			DVec vL;
			randomE.fill( vL, tE.nE );
			est_orthogonalize( vL, acceptedE );
			est_orthogonalize( vL, extraA );
			est_normalize( vL );
			return vL;
		}

		const est_Tridiagonal& tE;
		est_RandomSource randomE;
		int32 countE = 0;
		int32 groupsE = 0;
		DVec startE;
		DVec solvedE;
		DVec workE;
		DVec nextE;
		std::vector< DVec > acceptedE;
	};

	void est_storeRow( ets_FloatMat& matA, int32 rowA, const DVec& vA )
	{
		for( size_t kL = 0; kL < vA.size(); kL++ ) matA[ rowA ][ int32( kL ) ] = float( vA[ kL ] );
	}
}

namespace
{
	/** for the rows j < rowsA of mA: doneA( j, sum over k < colsA of double( mA[ j ][ k ] ) * vA[ k ] ),
	 *  each sum in index order; eight rows (then four) at a time, so that their sums run side by side */
	template< class V, class F > void est_rowProducts( const ets_FloatMat& mA, const V* vA, int32 rowsA, int32 colsA, F doneA )
	{
		int32 jL = 0;
		for( ; jL + 8 <= rowsA; jL += 8 )
		{
			const float* rL[ 8 ];
			for( int32 iL = 0; iL < 8; iL++ ) rL[ iL ] = mA[ jL + iL ].data();
			double s0L = 0.0, s1L = 0.0, s2L = 0.0, s3L = 0.0, s4L = 0.0, s5L = 0.0, s6L = 0.0, s7L = 0.0;
			for( int32 kL = 0; kL < colsA; kL++ )
			{
				const double vL = double( vA[ kL ] );
				s0L += double( rL[ 0 ][ kL ] ) * vL;
				s1L += double( rL[ 1 ][ kL ] ) * vL;
				s2L += double( rL[ 2 ][ kL ] ) * vL;
				s3L += double( rL[ 3 ][ kL ] ) * vL;
				s4L += double( rL[ 4 ][ kL ] ) * vL;
				s5L += double( rL[ 5 ][ kL ] ) * vL;
				s6L += double( rL[ 6 ][ kL ] ) * vL;
				s7L += double( rL[ 7 ][ kL ] ) * vL;
			}
			doneA( jL, s0L );
			doneA( jL + 1, s1L );
			doneA( jL + 2, s2L );
			doneA( jL + 3, s3L );
			doneA( jL + 4, s4L );
			doneA( jL + 5, s5L );
			doneA( jL + 6, s6L );
			doneA( jL + 7, s7L );
		}
		for( ; jL + 4 <= rowsA; jL += 4 )
		{
			const float* r0L = mA[ jL ].data();
			const float* r1L = mA[ jL + 1 ].data();
			const float* r2L = mA[ jL + 2 ].data();
			const float* r3L = mA[ jL + 3 ].data();
			double s0L = 0.0, s1L = 0.0, s2L = 0.0, s3L = 0.0;
			for( int32 kL = 0; kL < colsA; kL++ )
			{
				const double vL = double( vA[ kL ] );
				s0L += double( r0L[ kL ] ) * vL;
				s1L += double( r1L[ kL ] ) * vL;
				s2L += double( r2L[ kL ] ) * vL;
				s3L += double( r3L[ kL ] ) * vL;
			}
			doneA( jL, s0L );
			doneA( jL + 1, s1L );
			doneA( jL + 2, s2L );
			doneA( jL + 3, s3L );
		}
		for( ; jL < rowsA; jL++ )
		{
			const float* rowL = mA[ jL ].data();
			double sL = 0.0;
			for( int32 kL = 0; kL < colsA; kL++ ) sL += double( rowL[ kL ] ) * double( vA[ kL ] );
			doneA( jL, sL );
		}
	}
}

namespace
{
	/** rowA[ c ] = float( double( rowA[ c ] ) - ( qjA * uA[ c ] + ujA * qA[ c ] ) ) for c < nA:
	 *  one row of the reduction's update A - ( q u^T + u q^T ) */
	EST_AVX2_CLONES void est_rankTwoRow( float* rowA, double qjA, double ujA, const double* uA, const double* qA, int32 nA )
	{
		int32 cL = 0;
		for( ; cL + 4 <= nA; cL += 4 )
		{
			const est_D4 aL = __builtin_convertvector( *reinterpret_cast< const est_F4u* >( rowA + cL ), est_D4 );
			const est_D4 rL = aL - ( qjA * *reinterpret_cast< const est_D4u* >( uA + cL ) + ujA * *reinterpret_cast< const est_D4u* >( qA + cL ) );
			*reinterpret_cast< est_F4u* >( rowA + cL ) = __builtin_convertvector( rL, est_F4 );
		}
		for( ; cL < nA; cL++ ) rowA[ cL ] = float( double( rowA[ cL ] ) - ( qjA * uA[ cL ] + ujA * qA[ cL ] ) );
	}

	/** rowA[ c ] = float( double( rowA[ c ] ) - tgA * uA[ c ] ) for c < nA: one row of the
	 *  accumulated reflections times the new reflection */
	EST_AVX2_CLONES void est_reflectRow( float* rowA, double tgA, const double* uA, int32 nA )
	{
		int32 cL = 0;
		for( ; cL + 4 <= nA; cL += 4 )
		{
			const est_D4 aL = __builtin_convertvector( *reinterpret_cast< const est_F4u* >( rowA + cL ), est_D4 );
			const est_D4 rL = aL - tgA * *reinterpret_cast< const est_D4u* >( uA + cL );
			*reinterpret_cast< est_F4u* >( rowA + cL ) = __builtin_convertvector( rL, est_F4 );
		}
		for( ; cL < nA; cL++ ) rowA[ cL ] = float( double( rowA[ cL ] ) - tgA * uA[ cL ] );
	}
}

namespace
{
	typedef float est_F8 __attribute__( ( vector_size( 32 ) ) );
	typedef float est_F8u __attribute__( ( vector_size( 32 ), aligned( 4 ), may_alias ) );

	/** dstA[ j ] += sA * srcA[ j ] for j < nA (float, each element on its own) */
	EST_AVX2_CLONES void est_addScaledRow( float* dstA, float sA, const float* srcA, int32 nA )
	{
		int32 jL = 0;
		for( ; jL + 8 <= nA; jL += 8 ) *reinterpret_cast< est_F8u* >( dstA + jL ) += sA * *reinterpret_cast< const est_F8u* >( srcA + jL );
		for( ; jL < nA; jL++ ) dstA[ jL ] += sA * srcA[ jL ];
	}
}

namespace
{
	/** outA[ j ] = float( sum over k < nA of double( qtA[ k n + j ] ) * double( rA[ k ] ) ), each
	 *  sum from 0 in order of k: the product of the matrix whose transpose is qtA (n x n, row
	 *  by row) with rA, sixteen elements (four lanes in four vectors) at a time */
	EST_AVX2_CLONES void est_transposedProduct( const float* qtA, const float* rA, float* outA, int32 nA )
	{
		const size_t nL = size_t( nA );
		int32 jL = 0;
		for( ; jL + 16 <= nA; jL += 16 )
		{
			est_D4 s0L = {}, s1L = {}, s2L = {}, s3L = {};
			for( int32 kL = 0; kL < nA; kL++ )
			{
				const float* qL = qtA + size_t( kL ) * nL + size_t( jL );
				const double vL = double( rA[ kL ] );
				s0L += __builtin_convertvector( *reinterpret_cast< const est_F4u* >( qL ), est_D4 ) * vL;
				s1L += __builtin_convertvector( *reinterpret_cast< const est_F4u* >( qL + 4 ), est_D4 ) * vL;
				s2L += __builtin_convertvector( *reinterpret_cast< const est_F4u* >( qL + 8 ), est_D4 ) * vL;
				s3L += __builtin_convertvector( *reinterpret_cast< const est_F4u* >( qL + 12 ), est_D4 ) * vL;
			}
			*reinterpret_cast< est_F4u* >( outA + jL ) = __builtin_convertvector( s0L, est_F4 );
			*reinterpret_cast< est_F4u* >( outA + jL + 4 ) = __builtin_convertvector( s1L, est_F4 );
			*reinterpret_cast< est_F4u* >( outA + jL + 8 ) = __builtin_convertvector( s2L, est_F4 );
			*reinterpret_cast< est_F4u* >( outA + jL + 12 ) = __builtin_convertvector( s3L, est_F4 );
		}
		for( ; jL + 4 <= nA; jL += 4 )
		{
			est_D4 s0L = {};
			for( int32 kL = 0; kL < nA; kL++ )
				s0L += __builtin_convertvector( *reinterpret_cast< const est_F4u* >( qtA + size_t( kL ) * nL + size_t( jL ) ), est_D4 ) * double( rA[ kL ] );
			*reinterpret_cast< est_F4u* >( outA + jL ) = __builtin_convertvector( s0L, est_F4 );
		}
		for( ; jL < nA; jL++ )
		{
			double sL = 0.0;
			for( int32 kL = 0; kL < nA; kL++ ) sL += double( qtA[ size_t( kL ) * nL + size_t( jL ) ] ) * double( rA[ kL ] );
			outA[ jL ] = float( sL );
		}
	}
}

void est_tridiagonalize( ets_FloatMat& aA, ets_FloatMat* qA )
{
	int32 nL = aA.height();
	if( qA != nullptr ) qA->toIdentity( nL );
	DVec uL( nL + 1 ), pL( nL + 1 ), qL( nL + 1 );
	for( int32 lL = nL - 1; lL >= 1; lL-- )
	{
		double xL = 0.0;
		for( int32 jL = 0; jL < lL; jL++ )
		{
			uL[ jL ] = aA[ lL ][ jL ];
			xL += uL[ jL ] * uL[ jL ];
		}
		uL[ lL ] = 0.0;
		double sigmaL = std::sqrt( xL );
		if( !( uL[ lL - 1 ] > 0.0 ) ) sigmaL = -sigmaL;
		double oldL = uL[ lL - 1 ];
		uL[ lL - 1 ] += sigmaL;
		double hL = ( xL + sigmaL * sigmaL + 2.0 * sigmaL * oldL ) / 2.0;
		double gL = hL == 0.0 ? 0.0 : 1.0 / hL;

		double kL = 0.0;
		est_rowProducts( aA, uL.data(), lL + 1, lL, [ & ]( int32 jA, double sA ) { pL[ jA ] = gL * sA; } );
		for( int32 jL = 0; jL <= lL; jL++ ) kL += pL[ jL ] * uL[ jL ];
		for( int32 jL = 0; jL < lL; jL++ ) qL[ jL ] = pL[ jL ] - ( kL * gL / 2.0 ) * uL[ jL ];
		for( int32 jL = 0; jL < lL; jL++ ) est_rankTwoRow( aA[ jL ].data(), qL[ jL ], uL[ jL ], uL.data(), qL.data(), lL );
		float subL = float( double( aA[ lL ][ lL - 1 ] ) - uL[ lL - 1 ] * pL[ lL ] );
		aA[ lL ][ lL - 1 ] = subL;
		aA[ lL - 1 ][ lL ] = subL;
		for( int32 jL = 0; jL < lL - 1; jL++ )
		{
			aA[ lL ][ jL ] = 0.0f;
			aA[ jL ][ lL ] = 0.0f;
		}
		if( qA != nullptr && gL != 0.0 )
		{
			ets_FloatMat& qRowsL = *qA;
			est_rowProducts( qRowsL, uL.data(), nL, lL, [ & ]( int32 rA, double tA ) { est_reflectRow( qRowsL[ rA ].data(), tA * gL, uL.data(), lL ); } );
		}
	}
}

void est_tridiagonalEigenvalues( const ets_FloatMat& tA, ebs_FloatArr& valuesA )
{
	int32 nL = tA.height();
	DVec dL( nL ), eL( nL + 1, 0.0 );
	for( int32 iL = 0; iL < nL; iL++ )
	{
		dL[ iL ] = tA[ iL ][ iL ];
		if( iL > 0 ) eL[ iL ] = tA[ iL ][ iL - 1 ];
	}

	int32 aL = nL;
	auto deflateL = [ & ]()
	{
		while( aL > 1 )
		{
			double e2L = eL[ aL - 1 ] * eL[ aL - 1 ];
			if( !( eL[ aL - 1 ] == 0.0 || e2L < 1e-8 * ( dL[ aL - 1 ] * dL[ aL - 1 ] + dL[ aL - 2 ] * dL[ aL - 2 ] ) ) ) break;
			eL[ aL - 1 ] = 0.0;
			aL--;
		}
	};
	deflateL();
	for( int32 stepL = 0; stepL < 30 * nL && aL >= 2; stepL++ )
	{
		// shift: the eigenvalue of the trailing 2x2 block nearer to its last diagonal element
		double xL = dL[ aL - 2 ], yL = dL[ aL - 1 ], ebL = eL[ aL - 1 ];
		double cL = ( xL + yL ) / 2.0;
		double rL = std::sqrt( ebL * ebL + ( xL - yL ) * ( xL - yL ) / 4.0 );
		double muL = cL > yL ? cL - rL : cL + rL;

		// one QR step on the active block, carried out as a chase of plane rotations
		double bulgeL = 0.0;
		double pL = dL[ 0 ] - muL, qL = eL[ 1 ];
		for( int32 kL = 0; kL < aL - 1; kL++ )
		{
			if( kL > 0 )
			{
				if( eL[ kL ] == 0.0 && bulgeL == 0.0 )
				{
					// the block splits here: the next part starts its own step
					pL = dL[ kL ] - muL;
					qL = eL[ kL + 1 ];
				}
				else
				{
					pL = eL[ kL ];
					qL = bulgeL;
				}
			}
			double hL = std::hypot( pL, qL );
			double csL = 1.0, snL = 0.0;
			if( hL > 0.0 )
			{
				csL = pL / hL;
				snL = qL / hL;
			}
			if( kL > 0 && !( eL[ kL ] == 0.0 && bulgeL == 0.0 ) ) eL[ kL ] = hL;
			double a0L = dL[ kL ], b0L = eL[ kL + 1 ], c0L = dL[ kL + 1 ];
			dL[ kL ] = csL * csL * a0L + 2.0 * csL * snL * b0L + snL * snL * c0L;
			dL[ kL + 1 ] = snL * snL * a0L - 2.0 * csL * snL * b0L + csL * csL * c0L;
			eL[ kL + 1 ] = csL * snL * ( c0L - a0L ) + ( csL * csL - snL * snL ) * b0L;
			if( kL + 2 < aL )
			{
				bulgeL = snL * eL[ kL + 2 ];
				eL[ kL + 2 ] = csL * eL[ kL + 2 ];
			}
		}
		deflateL();
	}
	valuesA.size( nL );
	for( int32 iL = 0; iL < nL; iL++ ) valuesA[ iL ] = float( dL[ iL ] );
}

void est_selectedTridiagonalEigenvectors( const ets_FloatMat& tA, ebs_FloatArr& valuesA, ets_FloatMat& vectorsA )
{
	est_Tridiagonal tL( tA );
	est_VectorFinder finderL( tL, valuesA );
	std::vector< DVec > vecsL;
	std::vector< float > valsL;
	for( int32 iL = 0; iL < valuesA.size(); iL++ )
	{
		DVec yL;
		double lambdaL = 0.0;
		if( !finderL.find( valuesA, iL, yL, lambdaL ) ) continue;
		vecsL.push_back( yL );
		valsL.push_back( float( lambdaL ) );
	}
	int32 mL = int32( vecsL.size() );
	vectorsA.size( tL.nE, mL );
	valuesA.size( mL );
	for( int32 iL = 0; iL < mL; iL++ )
	{
		est_storeRow( vectorsA, iL, vecsL[ iL ] );
		valuesA[ iL ] = valsL[ iL ];
	}
}

void est_tridiagonalEigenvectors( const ets_FloatMat& tA, ebs_FloatArr& valuesA, ets_FloatMat& vectorsA )
{
	est_Tridiagonal tL( tA );
	int32 nL = tL.nE;
	int32 mL = valuesA.size();
	est_VectorFinder finderL( tL, valuesA );
	ebs_FloatArr inL( valuesA );
	vectorsA.size( nL, mL );
	vectorsA.fill( 0.0f );
	std::vector< int32 > failedL;
	double largestL = 0.0, largestFailedL = 0.0;
	for( int32 iL = 0; iL < mL; iL++ ) largestL = std::fmax( largestL, double( inL[ iL ] ) );
	for( int32 iL = 0; iL < mL; iL++ )
	{
		DVec yL;
		double lambdaL = 0.0;
		if( inL[ iL ] == 0.0f || !finderL.find( inL, iL, yL, lambdaL ) )
		{
			failedL.push_back( iL );
			largestFailedL = std::fmax( largestFailedL, std::fabs( double( inL[ iL ] ) ) );
			continue;
		}
		est_storeRow( vectorsA, iL, yL );
		valuesA[ iL ] = float( lambdaL );
	}
	if( failedL.empty() ) return;

	int32 fL = int32( failedL.size() );
	if( largestFailedL >= 1e-5 * largestL && largestL > 0.0 )
	{
		// subspace iteration inside a random basis orthogonal to the accepted vectors
		std::vector< DVec > basisL;
		for( int32 iL = 0; iL < fL; iL++ ) basisL.push_back( finderL.randomOrthogonal( basisL ) );
		std::vector< DVec > workL( basisL );
		DVec sigmaL( fL, 0.0 );
		DVec wL;
		for( int32 roundL = 0; roundL < 100; roundL++ )
		{
			double errorL = 0.0;
			for( int32 qL = 0; qL < fL; qL++ )
			{
				tL.mul( workL[ qL ], wL );
				sigmaL[ qL ] = std::sqrt( est_dot( wL, wL ) );
				double resL = 0.0;
				for( int32 kL = 0; kL < nL; kL++ )
				{
					double dL = ( sigmaL[ qL ] > 0.0 ? wL[ kL ] / sigmaL[ qL ] : 0.0 ) - workL[ qL ][ kL ];
					resL += dL * dL;
				}
				errorL += resL * resL;
				DVec projL( nL, 0.0 );
				for( const DVec& bL : basisL )
				{
					double pL = est_dot( bL, wL );
					for( int32 kL = 0; kL < nL; kL++ ) projL[ kL ] += pL * bL[ kL ];
				}
				for( int32 jL = 0; jL < qL; jL++ )
				{
					double pL = est_dot( workL[ jL ], projL );
					for( int32 kL = 0; kL < nL; kL++ ) projL[ kL ] -= pL * workL[ jL ][ kL ];
				}
				est_normalize( projL );
				workL[ qL ] = projL;
			}
			if( errorL < double( fL ) * 1e-10 ) break;
		}
		for( int32 qL = 0; qL < fL; qL++ )
		{
			est_storeRow( vectorsA, failedL[ qL ], workL[ qL ] );
			valuesA[ failedL[ qL ] ] = float( sigmaL[ qL ] );
		}
	}
	else
	{
		// only negligible values failed: complete the basis
		std::vector< DVec > addedL;
		for( int32 qL = 0; qL < fL; qL++ )
		{
			DVec vL = finderL.randomOrthogonal( addedL );
			addedL.push_back( vL );
			est_storeRow( vectorsA, failedL[ qL ], vL );
			valuesA[ failedL[ qL ] ] = 0.0f;
		}
	}
}

void est_symmetricEigen( ets_FloatMat& sA, ebs_FloatArr& valuesA, ets_FloatMat& vectorsA,
                         int32 firstA, int32 countA, int32 zeroCountA )
{
	int32 nL = sA.height();
	int32 firstL = firstA < nL ? firstA : nL;
	if( firstL < 0 ) firstL = 0;
	int32 countL = countA == -1 ? nL - firstL : ( countA < nL - firstL ? countA : nL - firstL );
	if( countL < 0 ) countL = 0;

	ets_FloatMat qL;
	est_tridiagonalize( sA, &qL );
	ebs_FloatArr allL;
	est_tridiagonalEigenvalues( sA, allL );
	for( int32 iL = 0; iL < allL.size(); iL++ )
		if( allL[ iL ] <= 0.0f ) allL[ iL ] = 0.0f;
	if( allL.size() > 1 ) ebs_heapSortDescend( allL, 0, allL.size() - 1 );
	for( int32 iL = 0; iL < zeroCountA && iL < nL; iL++ ) allL[ nL - 1 - iL ] = 0.0f;

	valuesA.size( countL );
	for( int32 iL = 0; iL < countL; iL++ ) valuesA[ iL ] = allL[ firstL + iL ];
	if( firstA == 0 && countA == -1 ) est_tridiagonalEigenvectors( sA, valuesA, vectorsA );
	else est_selectedTridiagonalEigenvectors( sA, valuesA, vectorsA );

	// back to the coordinates of the input: r <- Q r, element j the sum over k of
	// double( Q[ j ][ k ] ) * double( r[ k ] ) in order of k, through Q's transpose so that
	// sixteen elements j are summed side by side
	std::vector< float > qtL( size_t( nL ) * size_t( nL ) );
	for( int32 jL = 0; jL < nL; jL++ )
		for( int32 kL = 0; kL < nL; kL++ ) qtL[ size_t( kL ) * size_t( nL ) + size_t( jL ) ] = qL[ jL ][ kL ];
	std::vector< float > rL( static_cast< size_t >( nL ) );
	for( int32 vL = 0; vL < vectorsA.height(); vL++ )
	{
		ets_FloatVec& rowL = vectorsA[ vL ];
		est_transposedProduct( qtL.data(), rowL.data(), rL.data(), nL );
		for( int32 jL = 0; jL < nL; jL++ ) rowL[ jL ] = rL[ size_t( jL ) ];
	}
}

void est_svdDecompose( const ets_FloatMat& aA, ets_FloatMat& uA, ebs_FloatArr& dA, ets_FloatMat& vA )
{
	int32 mL = aA.height();
	int32 nL = aA.width();
	ets_FloatMat cL( nL, nL );
	cL.fill( 0.0f );
	for( int32 rL = 0; rL < mL; rL++ )
	{
		const ets_FloatVec& rowL = aA[ rL ];
		for( int32 iL = 0; iL < nL; iL++ ) est_addScaledRow( cL[ iL ].data(), rowL[ iL ], rowL.data(), iL + 1 );
	}
	for( int32 iL = 0; iL < nL; iL++ )
		for( int32 jL = 0; jL < iL; jL++ ) cL[ jL ][ iL ] = cL[ iL ][ jL ];

	est_symmetricEigen( cL, dA, vA, 0, -1, nL > mL ? nL - mL : 0 );
	std::vector< float > wL( nL, 0.0f );
	for( int32 iL = 0; iL < dA.size(); iL++ )
	{
		dA[ iL ] = float( std::sqrt( std::fmax( double( dA[ iL ] ), 0.0 ) ) );
		wL[ iL ] = dA[ iL ] <= 1e-10f ? 0.0f : 1.0f / dA[ iL ];
	}
	// the vectors become vA's columns; then u[ r ][ k ] = w[ k ] * ( sum over j of a[ r ][ j ] * v[ j ][ k ] ),
	// each sum in float from 0 in order of j, through the matrix product
	for( int32 iL = 0; iL < nL; iL++ )
		for( int32 jL = 0; jL < iL; jL++ )
		{
			float tL = vA[ iL ][ jL ];
			vA[ iL ][ jL ] = vA[ jL ][ iL ];
			vA[ jL ][ iL ] = tL;
		}
	uA = aA * vA;
	for( int32 rL = 0; rL < mL; rL++ )
	{
		float* rowL = uA[ rL ].data();
		for( int32 kL = 0; kL < nL; kL++ ) rowL[ kL ] = wL[ size_t( kL ) ] * rowL[ kL ];
	}
}
