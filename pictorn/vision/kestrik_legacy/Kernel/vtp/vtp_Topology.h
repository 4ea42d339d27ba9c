#ifndef VTP_TOPOLOGY_H
#define VTP_TOPOLOGY_H

#include "ebs_Arrays.h"
#include "egp_SpatialGraph.h"
#include "ets_FloatVec.h"
#include "ets_Matrices.h"
#include "ets_SmallMats.h"
#include "vde_Pose.h"

/** A statistical 3D shape model of the nodes of a face graph: a mean position per node and, for
 *  every node pair (i, j) with j < i, the 3x3 precision (inverse covariance) of the position of
 *  i relative to j, stored as its upper triangle (a, b, c, d, e, f) = [[a, b, c], [b, d, e], [c, e, f]]. */
class vtp_Topology : public ebs_Object
{
public:
	vtp_Topology() = default;
	vtp_Topology( const vtp_Topology& topologyA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** refuses arrays whose sizes do not fit the id count */
	esm_InStream& read( esm_InStream& inA ) override;

	virtual vtp_Topology& operator=( const vtp_Topology& topologyA );

	int32 nodeCount() const { return idArrE.size(); }
	/** the prior energy of a shape of 3n floats: sum over pairs of the deviation of the relative position from its mean, weighted by the pair's precision */
	float error( const ets_FloatVec& pA ) const;
	/** scales the model so that the reference nodes lie the reference distance apart */
	void scale( const vde_RefDistance& refDistanceA );
	/** positions through the matrix, pair precisions through its inverse */
	void transform( const ets_Float3DMat& matA );
	/** the 3n x 3n precision matrix of the pairwise model */
	void precisionMat( ets_FloatMat& matA ) const;
	/** precisionMat times the mean positions */
	void precisionVec( ets_FloatVec& vecA ) const;
	/** the n x n matrix of the isotropic model (a third of each pair's trace) */
	void isotropicPrecisionMat( ets_FloatMat& matA ) const;
	/** isotropicPrecisionMat times the mean x, y and z coordinates */
	void isotropicPrecisionVecs( ets_FloatVec& xA, ets_FloatVec& yA, ets_FloatVec& zA ) const;
	/** one node per model node with its id and mean position; no edges */
	egp_SpatialGraph graph() const;
	/** the same with the positions of the shape pA (3n floats) */
	egp_SpatialGraph graph( const ets_FloatVec& pA ) const;
	/** the index of the node with the id; -1 when there is none */
	int32 nodeIndex( int32 idA ) const;
	/** refuses a position vector other than 3n and a pair vector other than 3n(n-1) floats (sigA leads the error) */
	void checkConsistency( const char* sigA ) const;

	ebs_IntArr idArrE;
	ets_FloatVec posVecE;
	ets_FloatVec precVecE;
};

/** Observations of the nodes of a topology: per node any number of records of five floats
 *  (x, y, p11, p12, p22), a position and the precision [[p11, p12], [p12, p22]] of it. */
class vtp_Detection : public ebs_Object
{
public:
	vtp_Detection() = default;
	vtp_Detection( const vtp_Detection& detectionA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** refuses lists that do not fit the ids and counters that do not fit the lists */
	esm_InStream& read( esm_InStream& inA ) override;

	virtual vtp_Detection& operator=( const vtp_Detection& detectionA );

	/** the ids, one empty list per id, zero counters */
	void init( const ebs_IntArr& idArrA );
	/** empties every list; the ids stay */
	void reset();
	/** appends a record to the list of the node at indexA (refused outside the node range) */
	void add( int32 indexA, float xA, float yA, float p11A, float p12A, float p22A );
	/** a record whose precision is the inverse of the covariance; a singular covariance adds nothing */
	void addCovariance( int32 indexA, float xA, float yA, float c11A, float c12A, float c22A );
	/** drops all records of the node with the id */
	void remove( int32 idA );
	/** init with the ids, then one record of precision 1 / stdDev^2 per graph node whose id is among them */
	void set( const ebs_IntArr& idArrA, const egp_SpatialGraph& graphA, float stdDevA );
	/** positions through the map, precisions through the inverse of its matrix */
	void transform( const ets_Float2DAlt& altA );
	/** the records' terms added to a 3n x 3n system */
	void addPrecisionMat( ets_FloatMat& matA ) const;
	void addPrecisionVec( ets_FloatVec& vecA ) const;
	/** the records' weights added to the isotropic n x n system */
	void addIsotropicMat( ets_FloatMat& matA ) const;
	void isotropicVecs( ets_FloatVec& xA, ets_FloatVec& yA ) const;

	int32 nodeCount() const { return idArrE.size(); }
	/** the records of the node at indexA (5 floats each) */
	const ets_FloatVec& records( int32 indexA ) const { return detArrE[ indexA ]; }

	ebs_IntArr idArrE;
	ets_FloatVecArr detArrE;
	int32 detectionsE = 0;
	int32 positionsE = 0;
};

#endif
