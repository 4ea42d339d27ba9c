#ifndef EST_EIGEN_H
#define EST_EIGEN_H

#include "ets_Matrices.h"

/** Thin singular value decomposition aA = uA * diag( dA ) * vA^T for aA of height m and
 *  width n: uA is m x n, dA holds n values in descending order, vA is n x n with the
 *  right singular vectors as columns. Computed through the eigen decomposition of aA^T * aA. */
void est_svdDecompose( const ets_FloatMat& aA, ets_FloatMat& uA, ebs_FloatArr& dA, ets_FloatMat& vA );

/** Eigenvalues (descending) and eigenvectors (rows of vectorsA) of the symmetric positive
 *  semi-definite matrix sA, which is overwritten by its tridiagonal form. The first firstA
 *  values are skipped, countA are returned (-1: all remaining) and the zeroCountA smallest
 *  values are set to 0 before the vectors are computed. */
void est_symmetricEigen( ets_FloatMat& sA, ebs_FloatArr& valuesA, ets_FloatMat& vectorsA,
                         int32 firstA, int32 countA, int32 zeroCountA );

/** Householder reduction of the symmetric matrix aA to tridiagonal form; qA (optional)
 *  receives the accumulated reflections, so that the input equals qA * T * qA^T. */
void est_tridiagonalize( ets_FloatMat& aA, ets_FloatMat* qA );

/** eigenvalues of a symmetric tridiagonal matrix in diagonal order (shifted QR steps) */
void est_tridiagonalEigenvalues( const ets_FloatMat& tA, ebs_FloatArr& valuesA );

/** Eigenvectors (rows) of the tridiagonal tA for every value of valuesA (descending);
 *  valuesA receives the refined values. Positions whose vector does not converge are
 *  filled by subspace iteration or, for negligible values, by orthogonal completion. */
void est_tridiagonalEigenvectors( const ets_FloatMat& tA, ebs_FloatArr& valuesA, ets_FloatMat& vectorsA );

/** as above for a selection of values; only the accepted pairs are returned, in order */
void est_selectedTridiagonalEigenvectors( const ets_FloatMat& tA, ebs_FloatArr& valuesA, ets_FloatMat& vectorsA );

#endif
