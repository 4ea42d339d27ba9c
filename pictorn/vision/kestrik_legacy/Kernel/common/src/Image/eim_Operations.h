/*
 * Declares a camera parameter object, two image transformations and a parameter set for boundary
 * extraction. The types can be compared, written to and read from streams, and assigned through a
 * generic ebs_Object reference as well as, in part, through their own type. The transformations
 * are used through the process method of eim_ImageTrafo: histogram equalisation forwards it to
 * equalize, while the convolution draws on its two public kernels and a work image kept in the
 * object.
 */
#ifndef EIM_OPERATIONS_H
#define EIM_OPERATIONS_H

#include "ets_FloatVec.h"
#include "ets_Shapes.h"
#include "ets_SmallMats.h"
#include "eim_NumImages.h"

/** The camera model: projection matrix, stereo base width and vergence angle. */
class eim_Camera : public ebs_Object
{
public:
	eim_Camera();
	/* The bases are default constructed instead of copied, so the new object starts with a counter
	   state of its own. The camera values then come in through operator=, which keeps the copying
	   rules in one place. */
	eim_Camera( const eim_Camera& cameraA ) : ert_RefCounter(), ebs_Object() { operator=( cameraA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	eim_Camera& operator=( const eim_Camera& cameraA );
	using ebs_Object::operator==;
	bool operator==( const eim_Camera& cameraA ) const;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	/** a camera with an image of widthA x heightA pixels and a horizontal visual angle in radians */
	void computeProjectionMatrix( double widthA, double heightA, double angleA );

	ets_Double3DMat projectionMatrixE;
	double baseWidthE;
	double vergenceAngleE;
};

/** Histogram equalisation of byte images. */
class eim_HistEqualization : public eim_ImageTrafo
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	using eim_ImageTrafo::operator=;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	bool supports( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const override;
	using eim_ImageTrafo::process;
	/* The general entry point runs the whole-image overload. The rectangle and polygon overloads
	   are reachable only by calling equalize directly. */
	void process( const eim_Image& inImageA, eim_Image& outImageA ) const override { equalize( inImageA, outImageA ); }

	void equalize( const eim_Image& inImageA, eim_Image& outImageA ) const;
	void equalize( const eim_Image& inImageA, const ets_IntRect& rectA, eim_Image& outImageA ) const;
	void equalize( const eim_Image& inImageA, const ets_FloatPolygon& polygonA, eim_Image& outImageA ) const;
};

/** Separable 2D convolution (correlation with zero padding) of float images. */
class eim_Sep2DConvolution : public eim_ImageTrafo
{
public:
	eim_Sep2DConvolution() {}
	eim_Sep2DConvolution( const eim_Sep2DConvolution& convA ) : ert_RefCounter(), eim_ImageTrafo() { operator=( convA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	using eim_ImageTrafo::operator=;
	virtual eim_Sep2DConvolution& operator=( const eim_Sep2DConvolution& convA );
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;
	bool supports( const ebs_ClassId& inClassIdA, const ebs_ClassId& outClassIdA ) const override;
	using eim_ImageTrafo::process;
	void process( const eim_Image& inImageA, eim_Image& outImageA ) const override;

	ets_FloatVec xKernelE;
	ets_FloatVec yKernelE;
	/* Being mutable, it can be changed by the const process method. A const object is therefore no
	   promise that two threads may use it at the same time. */
	mutable eim_FloatImage workImageE;
};

/** Parameters of a boundary extraction. */
class eim_BoundaryExtractor : public ebs_Object
{
public:
	eim_BoundaryExtractor();
	eim_BoundaryExtractor( const eim_BoundaryExtractor& extractorA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	virtual eim_BoundaryExtractor& operator=( const eim_BoundaryExtractor& extractorA );
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;

	float maxArcErrorE;
	eim_ImagePtr workImagePtrE;
	int32 countE;
	ets_IntRect rectE;
	eim_FloatImage filterE;
	eim_FloatImage resultE;
};

#endif
