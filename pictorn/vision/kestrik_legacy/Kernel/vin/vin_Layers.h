#ifndef VIN_LAYERS_H
#define VIN_LAYERS_H

#include <string>
#include <vector>

#include "ert_Error.h"
#include "vcf_BraceFields.h"
#include "vin_Init.h"
#include "vin_Net.h"

// ---------------------------------------------------------------- shapes shared by the float and int8 layers

/** a convolution: "r bundle" kernels of kw * "f bundle" by kh values, stepped over the front map */
struct vin_ConvShape
{
	int32 fBundleE = 0;
	int32 rBundleE = 0;
	vin_ImageSize kernelSizeE;
	ets_Int2DVec kernelSpacingE = ets_Int2DVec( 1, 1 );
	vin_ImageSize fAreaE;
	ets_Int2DVec stepE = ets_Int2DVec( 1, 1 );
	vin_ImageSize rSizeE;
	vin_ImageSize rAreaE;
	int32 rExpE = -6;

	std::vector< vcf_braces::Field > fields();
	/** the windows and the rear area fit together */
	void check( const char* signatureA ) const;
	const vin_ImageSize& front() const { return fAreaE; }
	/** the front corner of output pixel (x, y) */
	vin_Offset corner( const vin_Offset& fOffA, int32 xA, int32 yA ) const { return vin_Offset( fOffA.x + xA * stepE.x * fBundleE, fOffA.y + yA * stepE.y ); }
	bool dilated() const { return kernelSpacingE.x != 1 || kernelSpacingE.y != 1; }
	vin_ImageSize window() const { return vin_ImageSize( kernelSizeE.w * fBundleE, kernelSizeE.h ); }

	/** calls fnA( x, y, window ) for every output pixel with the kernel window in pA */
	template< class Img, class F > void walk( const vin_Offset& fOffA, const Img& fImgA, Img& pA, F fnA ) const
	{
		const vin_ImageSize winL = window();
		for( int32 yL = 0; yL < rSizeE.h; yL++ )
			for( int32 xL = 0; xL < rSizeE.w; xL++ )
			{
				const vin_Offset cL = corner( fOffA, xL, yL );
				if( dilated() ) fImgA.getSubImage( cL, kernelSpacingE, kernelSizeE, fBundleE, pA );
				else fImgA.getSubImage( cL, winL, pA );
				fnA( xL, yL, pA );
			}
	}
};

/** a convolution followed by a maximum over pool cells of consecutive conv positions */
struct vin_ConvPoolShape
{
	int32 fBundleE = 0;
	int32 rBundleE = 0;
	vin_ImageSize kernelSizeE;
	vin_ImageSize fAreaE;
	ets_Int2DVec convStepE = ets_Int2DVec( 1, 1 );
	vin_ImageSize poolSizeE;
	vin_ImageSize poolStepsE;
	vin_ImageSize rAreaE;
	int32 rExpE = -6;

	std::vector< vcf_braces::Field > fields();
	void check( const char* signatureA ) const;
	const vin_ImageSize& front() const { return fAreaE; }
	vin_ImageSize window() const { return vin_ImageSize( kernelSizeE.w * fBundleE, kernelSizeE.h ); }

	/** for every output pixel: startA(), then stepA( window ) for each conv position of its pool cell, then endA( x, y ) */
	template< class Img, class S, class P, class E > void walk( const vin_Offset& fOffA, const Img& fImgA, Img& pA, S startA, P stepA, E endA ) const
	{
		const vin_ImageSize winL = window();
		for( int32 yL = 0; yL < poolStepsE.h; yL++ )
			for( int32 xL = 0; xL < poolStepsE.w; xL++ )
			{
				startA();
				for( int32 jL = 0; jL < poolSizeE.h; jL++ )
					for( int32 iL = 0; iL < poolSizeE.w; iL++ )
					{
						const vin_Offset cL( fOffA.x + xL * poolSizeE.w * convStepE.x + iL * convStepE.x, fOffA.y + yL * poolSizeE.h * convStepE.y + jL );
						fImgA.getSubImage( cL, winL, pA );
						stepA( pA );
					}
				endA( xL, yL );
			}
	}
};

struct vin_MaxPoolShape
{
	int32 fBundleE = 0;
	vin_ImageSize fAreaE;
	vin_ImageSize poolAreaE;
	ets_Int2DVec stepE = ets_Int2DVec( 0, 0 );
	vin_ImageSize rAreaE;
	vin_ImageSize stepsE;

	std::vector< vcf_braces::Field > fields();
	void check( const char* signatureA ) const;
	const vin_ImageSize& front() const { return fAreaE; }

	/** the channel maxima of every pool window (the rear image keeps the front image's value type) */
	template< class Img > void pool( const vin_Offset& fOffA, const vin_Offset& rOffA, const Img& fImgA, Img& rImgA ) const
	{
		const ets_Int2DVec stepL( fBundleE, 1 );
		for( int32 yL = 0; yL < stepsE.h; yL++ )
			for( int32 xL = 0; xL < stepsE.w; xL++ )
				for( int32 cL = 0; cL < fBundleE; cL++ )
					rImgA.at( rOffA.x + xL * fBundleE + cL, rOffA.y + yL ) =
					    fImgA.maxAt( vin_Offset( fOffA.x + xL * stepE.x * fBundleE + cL, fOffA.y + yL * stepE.y ), stepL, poolAreaE );
	}
};

struct vin_NormShape
{
	vin_ImageSize rAreaE;
	int32 fBundleE = 0;
	float groundE = 0.01f;
	int32 xBundlesE = 0;

	std::vector< vcf_braces::Field > fields();
	void check( const char* signatureA ) const;
	const vin_ImageSize& front() const { return rAreaE; }
};

/** refuses a front or rear window outside its image */
void vin_checkWindows( const char* signatureA, const vin_Offset& fOffA, const vin_ImageSize& fAreaA, const vin_ImageSize& fImgA,
                       const vin_Offset& rOffA, const vin_ImageSize& rAreaA, const vin_ImageSize& rImgA );

/** the stream frame of every layer: class header, version 1.00, the braces form with the labels padded to padA */
void vin_writeLayer( esm_OutStream& outA, const ebs_Object& layerA, const std::vector< vcf_braces::Field >& fieldsA, int32 padA );
void vin_readLayer( esm_InStream& inA, ebs_Object& layerA, const std::vector< vcf_braces::Field >& fieldsA );
/** "esm_InStream& <class>::read( esm_InStream& inA )" */
std::string vin_readSignature( const ebs_Object& layerA );

template< class T > ebs_Object& vin_assignChecked( T& selfA, const ebs_Object& objectA, const char* signatureA )
{
	if( !objectA.isKindOf( selfA.classId() ) ) ebs_throwCannotConvert( signatureA, objectA, selfA.classId() );
	return selfA = static_cast< const T& >( objectA );
}

// ---------------------------------------------------------------- frames shared by the float and int8 layers

/** A layer mapping a window to a window of the same size ("r area"); Base is vin_Net or vin_Int8Net. */
template< class Base > class vin_AreaFrame : public Base
{
public:
	const vin_ImageSize& fArea() const override { return rAreaE; }
	const vin_ImageSize& rArea() const override { return rAreaE; }
	void checkStructure( const char* signatureA ) const override
	{
		if( rAreaE.w < 0 || rAreaE.h < 0 ) throw ert_Error( "%s:\ninvalid layer structure: negative size", signatureA );
	}
	esm_OutStream& write( esm_OutStream& outA ) const override
	{
		vin_writeLayer( outA, *this, const_cast< vin_AreaFrame* >( this )->fields(), 9 );
		return outA;
	}
	esm_InStream& read( esm_InStream& inA ) override
	{
		vin_readLayer( inA, *this, fields() );
		checkStructure( vin_readSignature( *this ).c_str() );
		return inA;
	}

	vin_ImageSize rAreaE;

protected:
	virtual std::vector< vcf_braces::Field > fields() { return { vcf_braces::member( "r area", rAreaE ) }; }
};

/** A layer of a shape without parameters (max pool, norm). */
template< class Base, class Shape > class vin_ShapeFrame : public Base, public Shape
{
public:
	const vin_ImageSize& fArea() const override { return Shape::front(); }
	const vin_ImageSize& rArea() const override { return Shape::rAreaE; }
	void checkStructure( const char* signatureA ) const override { Shape::check( signatureA ); }
	esm_OutStream& write( esm_OutStream& outA ) const override
	{
		vin_writeLayer( outA, *this, const_cast< vin_ShapeFrame* >( this )->fields(), 12 );
		return outA;
	}
	esm_InStream& read( esm_InStream& inA ) override
	{
		vin_readLayer( inA, *this, Shape::fields() );
		checkStructure( vin_readSignature( *this ).c_str() );
		return inA;
	}
};

/** A convolution or conv-pool layer with its weight images; "r exp" comes first in the int8 streams, last in the float ones. */
template< class Base, class Shape, class Arr, bool ExpFirst > class vin_WeightedFrame : public Base, public Shape
{
public:
	void clear() override { weightImageArrE.clear(); }
	const vin_ImageSize& fArea() const override { return Shape::fAreaE; }
	const vin_ImageSize& rArea() const override { return Shape::rAreaE; }
	void checkStructure( const char* signatureA ) const override;
	esm_OutStream& write( esm_OutStream& outA ) const override
	{
		vin_writeLayer( outA, *this, const_cast< vin_WeightedFrame* >( this )->allFields(), 19 );
		return outA;
	}
	esm_InStream& read( esm_InStream& inA ) override
	{
		vin_readLayer( inA, *this, allFields() );
		checkStructure( vin_readSignature( *this ).c_str() );
		readDone();
		return inA;
	}

	Arr weightImageArrE;

protected:
	virtual void readDone() {}
	void assignWeighted( const vin_WeightedFrame& lA )
	{
		static_cast< Shape& >( *this ) = lA;
		weightImageArrE = lA.weightImageArrE;
	}
	std::vector< vcf_braces::Field > allFields()
	{
		std::vector< vcf_braces::Field > fL;
		if( ExpFirst ) fL.push_back( vcf_braces::value( "r exp", Shape::rExpE ) );
		for( const vcf_braces::Field& sL : Shape::fields() ) fL.push_back( sL );
		fL.push_back( vcf_braces::member( "weight image arr", weightImageArrE ) );
		if( !ExpFirst ) fL.push_back( vcf_braces::value( "r exp", Shape::rExpE ) );
		return fL;
	}
};

/** The full layer's fields, with "r exp" first in the int8 streams and last in the float ones. */
template< class Base, class Arr, bool ExpFirst > class vin_FullFrame : public Base
{
public:
	const vin_ImageSize& fArea() const override { return fAreaE; }
	const vin_ImageSize& rArea() const override { return rAreaE; }
	void checkStructure( const char* signatureA ) const override;
	esm_OutStream& write( esm_OutStream& outA ) const override
	{
		vin_writeLayer( outA, *this, const_cast< vin_FullFrame* >( this )->allFields(), 19 );
		return outA;
	}
	esm_InStream& read( esm_InStream& inA ) override
	{
		vin_readLayer( inA, *this, allFields() );
		checkStructure( vin_readSignature( *this ).c_str() );
		return inA;
	}

	vin_ImageSize fAreaE;
	vin_ImageSize rAreaE;
	Arr weightImageArrE;
	int32 rExpE = -6;

protected:
	virtual std::vector< vcf_braces::Field > allFields()
	{
		std::vector< vcf_braces::Field > fL;
		if( ExpFirst ) fL.push_back( vcf_braces::value( "r exp", rExpE ) );
		fL.push_back( vcf_braces::member( "f area", fAreaE ) );
		fL.push_back( vcf_braces::member( "r area", rAreaE ) );
		fL.push_back( vcf_braces::member( "weight image arr", weightImageArrE ) );
		if( !ExpFirst ) fL.push_back( vcf_braces::value( "r exp", rExpE ) );
		return fL;
	}
	void assignFull( const vin_FullFrame& lA )
	{
		fAreaE = lA.fAreaE;
		rAreaE = lA.rAreaE;
		weightImageArrE = lA.weightImageArrE;
		rExpE = lA.rExpE;
	}
};

// ---------------------------------------------------------------- float layers

/** A float layer mapping a window to a window of the same size. */
class vin_AreaLayer : public vin_AreaFrame< vin_Net >
{
public:
	using vin_Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const override;
	float minWeight() const override { return 0.0f; }
	float maxWeight() const override { return 0.0f; }
	bool hasNaN() const override { return false; }

protected:
	/** the rear value of front value fA at window position (x, y) */
	virtual float value( float fA, int32 xA, int32 yA ) const = 0;
};

/** An area layer with a bias image of the area's size. */
class vin_BiasedLayer : public vin_AreaLayer
{
public:
	float minWeight() const override { return biasE.min(); }
	float maxWeight() const override { return biasE.max(); }
	bool hasNaN() const override { return biasE.hasNaN(); }
	void checkStructure( const char* signatureA ) const override;

	vin_Image biasE;

protected:
	std::vector< vcf_braces::Field > fields() override;
};

class vin_BiasedFermiLayer : public vin_BiasedLayer
{
public:
	vin_BiasedFermiLayer() = default;
	vin_BiasedFermiLayer( const vin_BiasedFermiLayer& lA ) : ert_RefCounter(), vin_BiasedLayer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	void clear() override { biasE.clear(); }
	virtual vin_BiasedFermiLayer& operator=( const vin_BiasedFermiLayer& lA );

protected:
	float value( float fA, int32 xA, int32 yA ) const override { return vin_fermi( fA + biasE.at( xA, yA ) ); }
};

class vin_BiasedTanhLayer : public vin_BiasedLayer
{
public:
	vin_BiasedTanhLayer() = default;
	vin_BiasedTanhLayer( const vin_BiasedTanhLayer& lA ) : ert_RefCounter(), vin_BiasedLayer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	ebs_ObjectRef convertToInt8() const override;
	virtual vin_BiasedTanhLayer& operator=( const vin_BiasedTanhLayer& lA );

protected:
	float value( float fA, int32 xA, int32 yA ) const override;
};

/** A parameterless area layer of the value function F and its int8 counterpart Int8Id. */
template< uint32 Id, uint32 Int8Id, float ( *F )( float ) > class vin_ActLayer : public vin_AreaLayer
{
public:
	vin_ActLayer() = default;
	vin_ActLayer( const vin_ActLayer& lA ) : ert_RefCounter(), vin_AreaLayer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override { return vin_classId( Id ); }
	ebs_ObjectRef convertToInt8() const override;
	virtual vin_ActLayer& operator=( const vin_ActLayer& lA )
	{
		rAreaE = lA.rAreaE;
		return *this;
	}

protected:
	float value( float fA, int32, int32 ) const override { return F( fA ); }
};

/** the hyperbolic tangent through e = exp(x) in double, rounded to float */
float vin_tanh( float xA );
inline float vin_clip( float xA ) { return xA > 1.0f ? 1.0f : ( xA < -1.0f ? -1.0f : xA ); }
inline float vin_rlin( float xA ) { return xA < 0.0f ? 0.0f : xA; }

typedef vin_ActLayer< vin_TanhLayer_ID, vin_TanhInt8Layer_ID, &vin_tanh > vin_TanhLayer;
typedef vin_ActLayer< vin_ClinActLayer_ID, vin_ClinActInt8Layer_ID, &vin_clip > vin_ClinActLayer;
typedef vin_ActLayer< vin_RlinActLayer_ID, vin_RlinActInt8Layer_ID, &vin_rlin > vin_RlinActLayer;
extern template class vin_ActLayer< vin_TanhLayer_ID, vin_TanhInt8Layer_ID, &vin_tanh >;
extern template class vin_ActLayer< vin_ClinActLayer_ID, vin_ClinActInt8Layer_ID, &vin_clip >;
extern template class vin_ActLayer< vin_RlinActLayer_ID, vin_RlinActInt8Layer_ID, &vin_rlin >;

/** A float convolution or conv-pool layer: the weight images are its parameters. */
template< class Shape > class vin_FloatWeightedLayer : public vin_WeightedFrame< vin_Net, Shape, vin_ImageArr, false >
{
public:
	using vin_Net::fwdMap;
	float minWeight() const override { return this->weightImageArrE.min(); }
	float maxWeight() const override { return this->weightImageArrE.max(); }
	bool hasNaN() const override { return this->weightImageArrE.hasNaN(); }
};

class vin_BundledConvLayer : public vin_FloatWeightedLayer< vin_ConvShape >
{
public:
	vin_BundledConvLayer() = default;
	vin_BundledConvLayer( const vin_BundledConvLayer& lA ) : ert_RefCounter(), vin_FloatWeightedLayer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using vin_Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const override;
	ebs_ObjectRef convertToInt8() const override;
	virtual vin_BundledConvLayer& operator=( const vin_BundledConvLayer& lA );
};

class vin_BundledConvPoolFwdLayer : public vin_FloatWeightedLayer< vin_ConvPoolShape >
{
public:
	vin_BundledConvPoolFwdLayer() = default;
	vin_BundledConvPoolFwdLayer( const vin_BundledConvPoolFwdLayer& lA ) : ert_RefCounter(), vin_FloatWeightedLayer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using vin_Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const override;
	ebs_ObjectRef convertToInt8() const override;
	virtual vin_BundledConvPoolFwdLayer& operator=( const vin_BundledConvPoolFwdLayer& lA );
};

/** A float shape layer without parameters. */
template< class Shape > class vin_FloatShapeLayer : public vin_ShapeFrame< vin_Net, Shape >
{
public:
	float minWeight() const override { return 0.0f; }
	float maxWeight() const override { return 0.0f; }
	bool hasNaN() const override { return false; }
};

class vin_BundledMaxPoolLayer : public vin_FloatShapeLayer< vin_MaxPoolShape >
{
public:
	vin_BundledMaxPoolLayer() = default;
	vin_BundledMaxPoolLayer( const vin_BundledMaxPoolLayer& lA ) : ert_RefCounter(), vin_FloatShapeLayer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using vin_Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const override;
	ebs_ObjectRef convertToInt8() const override;
	virtual vin_BundledMaxPoolLayer& operator=( const vin_BundledMaxPoolLayer& lA );
};

class vin_BundledNormLayer : public vin_FloatShapeLayer< vin_NormShape >
{
public:
	vin_BundledNormLayer() = default;
	vin_BundledNormLayer( const vin_BundledNormLayer& lA ) : ert_RefCounter(), vin_FloatShapeLayer() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	using vin_Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const override;
	ebs_ObjectRef convertToInt8() const override;
	virtual vin_BundledNormLayer& operator=( const vin_BundledNormLayer& lA );
};

class vin_FullLayer : public vin_FullFrame< vin_Net, vin_ImageArr, false >
{
public:
	vin_FullLayer() = default;
	vin_FullLayer( const vin_FullLayer& lA ) : ert_RefCounter(), vin_FullFrame() { operator=( lA ); }
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	void clear() override { gradImageArrE.clear(); }
	using vin_Net::fwdMap;
	void fwdMap( const vin_Offset& fOffA, const vin_Offset& rOffA, const vin_Image& fImgA, vin_Image& rImgA ) const override;
	float minWeight() const override { return weightImageArrE.min(); }
	float maxWeight() const override { return weightImageArrE.max(); }
	bool hasNaN() const override { return weightImageArrE.hasNaN(); }
	ebs_ObjectRef convertToInt8() const override;
	virtual vin_FullLayer& operator=( const vin_FullLayer& lA );

	vin_ImageArr gradImageArrE;

protected:
	std::vector< vcf_braces::Field > allFields() override
	{
		std::vector< vcf_braces::Field > fL = vin_FullFrame::allFields();
		fL.insert( fL.end() - 1, vcf_braces::member( "grad image arr", gradImageArrE ) );
		return fL;
	}
};

/** refuses another count than countA of weight images, or one of another size than wA x hA */
template< class Arr > void vin_checkWeights( const char* signatureA, const Arr& arrA, int64 countA, int64 wA, int64 hA )
{
	if( arrA.size() != countA ) throw ert_Error( "%s:\n%i weight images where %lli are needed", signatureA, arrA.size(), static_cast< long long >( countA ) );
	for( int32 iL = 0; iL < arrA.size(); iL++ )
		if( arrA[ iL ].width() != wA || arrA[ iL ].height() != hA )
			throw ert_Error( "%s:\nweight image %i is %ix%i where %lldx%lld is needed", signatureA, iL, arrA[ iL ].width(), arrA[ iL ].height(),
			                 static_cast< long long >( wA ), static_cast< long long >( hA ) );
}

/** refuses full-layer weight images larger than the front area */
template< class Arr > void vin_checkFullWeights( const char* signatureA, const Arr& arrA, const vin_ImageSize& fAreaA, const vin_ImageSize& rAreaA )
{
	if( arrA.size() != rAreaA.area() )
		throw ert_Error( "%s:\n%i weight images where %lli are needed", signatureA, arrA.size(), static_cast< long long >( rAreaA.area() ) );
	for( int32 iL = 0; iL < arrA.size(); iL++ )
		if( arrA[ iL ].width() > fAreaA.w || arrA[ iL ].height() > fAreaA.h )
			throw ert_Error( "%s:\nweight image %i (%ix%i) exceeds the front area (%ix%i)", signatureA, iL, arrA[ iL ].width(), arrA[ iL ].height(), fAreaA.w, fAreaA.h );
}

template< class Base, class Shape, class Arr, bool ExpFirst > void vin_WeightedFrame< Base, Shape, Arr, ExpFirst >::checkStructure( const char* signatureA ) const
{
	vin_checkWeights( signatureA, weightImageArrE, Shape::rBundleE, int64( Shape::kernelSizeE.w ) * Shape::fBundleE, Shape::kernelSizeE.h );
	Shape::check( signatureA );
}

template< class Base, class Arr, bool ExpFirst > void vin_FullFrame< Base, Arr, ExpFirst >::checkStructure( const char* signatureA ) const
{
	if( fAreaE.w < 0 || fAreaE.h < 0 || rAreaE.w < 0 || rAreaE.h < 0 ) throw ert_Error( "%s:\ninvalid layer structure: negative size", signatureA );
	vin_checkFullWeights( signatureA, weightImageArrE, fAreaE, rAreaE );
}

template< uint32 Id, uint32 Int8Id, float ( *F )( float ) > ebs_Object& vin_ActLayer< Id, Int8Id, F >::operator=( const ebs_Object& objectA )
{
	const std::string sigL = std::string( "ebs_Object& " ) + vin_classId( Id ).nameE + "::operator=( const ebs_Object& objectA ) ";
	return vin_assignChecked( *this, objectA, sigL.c_str() );
}

#endif
