/*
 * Combines features into larger ones: cascades test them stage by stage, while trees test them
 * node by node and branch on the outcome. The combined classes are features themselves, so one can
 * be passed as a stage to append or as the test of a node. The scan variants inherit
 * erf_ScanReference, which stores the reference points, patch size and scan parameters they
 * return; the local variants carry only a patch size. Both tree classes hand evaluation straight
 * to rootE. Assignment operators turn a cascade into a tree of the same kind and, for the scan
 * variants, a tree into a cascade.
 */
#ifndef ERF_CASCADE_H
#define ERF_CASCADE_H

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "ege_Cluster2D.h"
#include "erf_Feature.h"

/* erf_CascadeFeature takes an erf_TreeFeature by reference before that class is defined, which
   needs no more than this declaration. */
class erf_TreeFeature;
class erf_LocalTreeFeature;

/** Stages that must each pass their threshold; a window rejected at a stage stops there. */
class erf_CascadeFeature : public erf_ScanFeature, public erf_ScanReference
{
public:
	erf_CascadeFeature() {}
	/* ert_RefCounter is a virtual base, so the most derived class has to initialise it; the copy
	   starts with a fresh counter instead of taking over the one in featureA. The
	   erf_ScanReference part is default constructed too and relies on assign to be filled. */
	erf_CascadeFeature( const erf_CascadeFeature& featureA ) : ert_RefCounter(), erf_ScanFeature( featureA ) { assign( featureA ); }
	erf_CascadeFeature& operator=( const erf_CascadeFeature& featureA ) { return assign( featureA ); }
	erf_CascadeFeature& operator=( const erf_TreeFeature& treeA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	/* This and the next three getters return fields inherited from erf_ScanReference, replacing
	   the erf_Feature versions that throw. */
	const ege_Cluster2D& refCluster() const override { return refClusterE; }
	const ebs_IntArr& refIdArr() const override { return refIdArrE; }
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	void paint( eim_FloatImage& imageA ) const override;
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const override;
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const override;
	const erf_ScanParam& preferredScanParam() const override { return scanParamE; }
	/* The copy assignment above forwards here, so overriding assign in a derived class changes
	   that assignment as well. In the copy constructor the call still runs this class's version,
	   because the derived part does not exist yet. */
	virtual erf_CascadeFeature& assign( const erf_CascadeFeature& featureA );

	int32 size() const { return featureArrE.size(); }
	const erf_Feature& stage( int32 indexA ) const;
	/** appends a copy of the feature as a stage */
	void append( const erf_Feature& featureA, float thrA, float slpA = 0.0f );

	/* One stage is spread over three arrays: append takes its feature, threshold and slp value
	   together, and size() counts featureArrE alone. Code that edits these public arrays directly
	   has to keep them in step. */
	ebs_ObjectArr featureArrE;
	ebs_FloatArr thrArrE;
	ebs_FloatArr slpArrE;
	float invCountE = 0.0f;
};

/** A cascade evaluated at a given place, without reference points or scan parameters. */
class erf_LocalCascadeFeature : public erf_Feature
{
public:
	erf_LocalCascadeFeature() {}
	erf_LocalCascadeFeature( const erf_LocalCascadeFeature& featureA ) : ert_RefCounter(), erf_Feature( featureA ) { assign( featureA ); }
	erf_LocalCascadeFeature& operator=( const erf_LocalCascadeFeature& featureA ) { return assign( featureA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	void paint( eim_FloatImage& imageA ) const override;
	/* The only overload provided here: a mirrored or patch evaluation called through an
	   erf_Feature reference ends in the erf_Feature version, which throws. */
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const override;
	virtual erf_LocalCascadeFeature& assign( const erf_LocalCascadeFeature& featureA );

	int32 size() const { return featureArrE.size(); }
	const erf_Feature& stage( int32 indexA ) const;
	void append( const erf_Feature& featureA, float thrA );

	ebs_ObjectArr featureArrE;
	ebs_FloatArr thrArrE;
	/* Stored here because this class has no erf_ScanReference base to supply a patch size. */
	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	float invCountE = 0.0f;
};

/** One node of a decision tree: a feature tested against a threshold, with an upper child
 *  (taken when passing) and a lower child. */
class erf_NodeFeature : public erf_Feature
{
public:
	erf_NodeFeature() {}
	erf_NodeFeature( const erf_Feature& featureA, float thresholdA, int32 idA, int32 pathA = 0 );
	erf_NodeFeature( const erf_NodeFeature& nodeA ) : ert_RefCounter(), erf_Feature( nodeA ) { assign( nodeA ); }
	erf_NodeFeature& operator=( const erf_NodeFeature& nodeA ) { return assign( nodeA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	/* Overridden because the erf_Feature versions of these four getters throw, and a node may be
	   asked for them like other features. */
	const ege_Cluster2D& refCluster() const override;
	const ebs_IntArr& refIdArr() const override;
	int32 patchWidth() const override;
	int32 patchHeight() const override;
	/* The three overloads cover a window with a mirror code, a window without one, and an image
	   that is itself the patch. paint is not overridden, so calling it on a node throws. */
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const override;
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const override;
	float activity( const eim_IntImage& patchA, float scaleA ) const override;
	virtual erf_NodeFeature& assign( const erf_NodeFeature& nodeA );

	/** adds a copy of nodeA at the open end of the marked path */
	void add( const erf_NodeFeature& nodeA );
	/** the node of that id in the tree below and including this one (null when none) */
	const erf_NodeFeature* find( int32 idA ) const;
	void clearPath();

	/* Check this before calling feature(), which dereferences the reference without a test of its
	   own. */
	bool hasFeature() const { return !featureRefE.isEmpty(); }
	const erf_Feature& feature() const { return *static_cast< const erf_Feature* >( featureRefE.ptr() ); }
	/** the children (null when empty) */
	erf_NodeFeature* upper() const { return static_cast< erf_NodeFeature* >( upperRefE.ptr() ); }
	/* The cast is unchecked, so upperRefE and lowerRefE may hold nothing but erf_NodeFeature
	   objects. A const node still gives out children that can be modified. */
	erf_NodeFeature* lower() const { return static_cast< erf_NodeFeature* >( lowerRefE.ptr() ); }

	/* A plain object reference; feature() casts it to erf_Feature unchecked, so an object of
	   another kind must not be stored here. */
	ebs_ObjectRef featureRefE;
	float thresholdE = 0.0f;
	ebs_ObjectRef upperRefE;
	ebs_ObjectRef lowerRefE;
	int32 idE = 0;
	int32 pathE = 0;
	float fprE = 0.0f;
	float fnrE = 0.0f;

private:
	template< class F > float evaluate( F activityA ) const;
};

/** A decision tree of features that can be scanned over an image. */
class erf_TreeFeature : public erf_ScanFeature, public erf_ScanReference
{
public:
	erf_TreeFeature() {}
	erf_TreeFeature( const erf_TreeFeature& treeA ) : ert_RefCounter(), erf_ScanFeature( treeA ) { assign( treeA ); }
	erf_TreeFeature& operator=( const erf_TreeFeature& treeA ) { return assign( treeA ); }
	/* Declared beside the copy assignment because a cascade is not an erf_TreeFeature and could
	   not bind to that one. */
	erf_TreeFeature& operator=( const erf_CascadeFeature& cascadeA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	const ege_Cluster2D& refCluster() const override { return refClusterE; }
	const ebs_IntArr& refIdArr() const override { return refIdArrE; }
	/* The patch size is the tree's own, taken from erf_ScanReference and not from the root node,
	   so the two have to be kept consistent by whoever builds the tree. */
	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	/* The tree adds nothing to the result: the value the root returns is the activity of the whole
	   tree, in all three overloads. */
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA, uint32 mirrorA ) const override { return rootE.activity( imageA, xA, yA, scaleA, mirrorA ); }
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const override { return rootE.activity( imageA, xA, yA, scaleA ); }
	float activity( const eim_IntImage& patchA, float scaleA ) const override { return rootE.activity( patchA, scaleA ); }
	const erf_ScanParam& preferredScanParam() const override { return scanParamE; }
	virtual erf_TreeFeature& assign( const erf_TreeFeature& treeA );

	/** assigns the node to an empty root, else adds it at the open end of the marked path */
	void add( const erf_NodeFeature& nodeA );

	/* Held by value, so a tree has a root node even before anything is added; rootE.hasFeature()
	   tells whether that node has a test. */
	erf_NodeFeature rootE;
};

/** A decision tree evaluated at a given place. */
class erf_LocalTreeFeature : public erf_Feature
{
public:
	erf_LocalTreeFeature() {}
	erf_LocalTreeFeature( const erf_LocalTreeFeature& treeA ) : ert_RefCounter(), erf_Feature( treeA ) { assign( treeA ); }
	erf_LocalTreeFeature& operator=( const erf_LocalTreeFeature& treeA ) { return assign( treeA ); }
	erf_LocalTreeFeature& operator=( const erf_LocalCascadeFeature& cascadeA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	int32 patchWidth() const override { return patchWidthE; }
	int32 patchHeight() const override { return patchHeightE; }
	/* Unlike erf_TreeFeature there is no mirrored overload, so a call with a mirror code through
	   an erf_Feature reference throws. */
	float activity( const eim_IntImage& imageA, int32 xA, int32 yA, float scaleA ) const override { return rootE.activity( imageA, xA, yA, scaleA ); }
	float activity( const eim_IntImage& patchA, float scaleA ) const override { return rootE.activity( patchA, scaleA ); }
	virtual erf_LocalTreeFeature& assign( const erf_LocalTreeFeature& treeA );
	void add( const erf_NodeFeature& nodeA );

	/* Own copies of the patch size, independent of what rootE reports. */
	int32 patchWidthE = 0;
	int32 patchHeightE = 0;
	erf_NodeFeature rootE;
};

#endif
