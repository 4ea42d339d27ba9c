#ifndef VTP_RENDERER_H
#define VTP_RENDERER_H

#include "ebs_ValueTypes.h"
#include "eim_Image.h"
#include "ets_Vectors.h"
#include "vtp_Model.h"

/** Draws a face mesh flat-shaded, or a textured model with its texture (optionally taken from
 *  the mirror side) or as a symmetric morph of both sides, into a grey or colour image; the
 *  vertex positions are output pixel coordinates and smaller z is nearer. */
class vtp_Renderer : public ebs_Object
{
public:
	vtp_Renderer() = default;
	vtp_Renderer( const vtp_Renderer& rA );
	~vtp_Renderer() override = default;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	virtual vtp_Renderer& operator=( const vtp_Renderer& rA );

	/** imageA must be an image */
	void render( const ebs_Object& objectA, ebs_Object& imageA, int32 widthA, int32 heightA ) const;
	/** the mode by the object's class and the settings */
	void renderToImage( const ebs_Object& objectA, eim_Image& imageA, int32 widthA, int32 heightA ) const;
	void renderSurface( const vtp_Mesh& meshA, eim_Image& imageA, int32 widthA, int32 heightA ) const;
	void renderTexture( const vtp_Model& modelA, eim_Image& imageA, int32 widthA, int32 heightA ) const;
	void renderSymMorphTexture( const vtp_Model& modelA, eim_Image& imageA, int32 widthA, int32 heightA ) const;

	ebs_RGBByte backgroundColorE{ 128, 128, 128 };
	ebs_RGBByte fallbackColorE{ 96, 96, 96 };
	ebs_RGBByte lightColorE{ 255, 255, 255 };
	ets_Float3DVec lightVecE{ 1.0f, 1.0f, 3.0f };
	float ambientIntensityE = 0.2f;
	bool showTextureE = true;
	bool renderInsideE = false;
	bool renderReversedE = false;
	bool interpolateReversedE = true;
	int32 textureRenderMethodE = 0;
	bool backgroundSmoothingE = false;
	float blendRatioE = 1.0f;
	bool mirrorTextureE = false;
};

#endif
