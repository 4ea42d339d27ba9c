#ifndef ERF_LOCALFEATURESET_H
#define ERF_LOCALFEATURESET_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ege_Cluster2D.h"
#include "erf_Feature.h"
#include "ets_Shapes.h"

/** For each landmark a local feature with its expected place, search range and step relative to
 *  a reference graph. A local is an object set: key 0 the feature, key 1 three vectors (pos, rng,
 *  stp), key 2 the tag. */
class erf_LocalFeatureSet : public ebs_Object
{
public:
	erf_LocalFeatureSet() {}
	erf_LocalFeatureSet( const erf_LocalFeatureSet& setA ) : ert_RefCounter(), ebs_Object() { operator=( setA ); }
	erf_LocalFeatureSet& operator=( const erf_LocalFeatureSet& setA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	/** only tests the class */
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	int32 size() const { return localListE.size(); }
	const erf_Feature& feature( int32 indexA ) const;
	/** pos, rng and stp of local i */
	const ets_Float3DVecArr& vectors( int32 indexA ) const;
	const ebs_String& tag( int32 indexA ) const;
	/** appends a local */
	void append( const erf_Feature& featureA, const ets_Float3DVec& posA, const ets_Float3DVec& rngA, const ets_Float3DVec& stpA, const char* tagA );
	/** (pos.x, pos.y) of every local, in list order */
	ege_Cluster2D positionCluster() const;

	ebs_ObjectRef refGraphRefE;
	ebs_ObjectList localListE;

private:
	const ebs_ObjectSet& local( int32 indexA ) const { return static_cast< const ebs_ObjectSet& >( localListE.object( indexA ) ); }
	void checkLocals( esm_InStream& inA ) const;
};

#endif
