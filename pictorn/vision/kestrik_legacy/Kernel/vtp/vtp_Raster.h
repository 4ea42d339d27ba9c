#ifndef VTP_RASTER_H
#define VTP_RASTER_H

// The renderer's shared pieces: the scan of a screen triangle with a depth buffer, the grey
// value of a colour, and the post-pass over the coverage mask of the textured modes.

#include <functional>

#include "ebs_ValueTypes.h"
#include "eim_ByteImage.h"
#include "eim_ColorImages.h"
#include "eim_NumImages.h"
#include "ets_Shapes.h"

/** coverage mask values of the textured modes */
constexpr uint8 vtp_MASK_NONE = 0;
constexpr uint8 vtp_MASK_TEXTURE = 1;
constexpr uint8 vtp_MASK_REVERSED = 2;

/** the pixel action of a scan: column, row centre and the pixel's depth */
typedef std::function< void( int32 xA, float ycA, float zA ) > vtp_PixelAction;

/** a depth buffer of the size with every pixel at the largest finite float */
void vtp_initDepth( eim_FloatImage& depthA, int32 widthA, int32 heightA );

/** the normal (P1 - P0) x (P2 - P1) scaled to unit length (a zero vector stays zero) */
ets_Float3DVec vtp_unitNormal( const ets_Triangle3D& triagA );

/** the spans of a row: row, row centre, first column and the column after the last */
typedef std::function< void( int32 yA, float ycA, int32 x0A, int32 x1A ) > vtp_SpanAction;

/** the non-empty spans of the triangle's pixels in the width x height image, no depth test */
void vtp_scanSpans( const ets_Triangle3D& triagA, int32 widthA, int32 heightA, const vtp_SpanAction& actionA );

/** scans the screen triangle (x right, y down, smaller z nearer) into the width x height
 *  image: every pixel that passes the depth test gets its depth stored and the action called */
void vtp_scanTriangle( const ets_Triangle3D& triagA, eim_FloatImage& depthA, int32 widthA, int32 heightA, const vtp_PixelAction& actionA );

/** (19596 r + 38469 g + 7471 b + 32768) >> 16 */
uint8 vtp_grey( const ebs_RGBByte& colourA );

/** a float colour component rounded (halves to even) into a byte */
uint8 vtp_byte( float valueA );

/** what the post-pass does */
struct vtp_PostPass
{
	ebs_RGBByte background;
	/** fills the runs drawn from reversed texture triangles from their neighbours */
	bool interpolateReversed = false;
	/** fades the background into the face left and right of its first covered run */
	bool backgroundSmoothing = false;
};

void vtp_postPass( const vtp_PostPass& passA, const eim_ByteImage& maskA, eim_ByteImage& imageA );
void vtp_postPass( const vtp_PostPass& passA, const eim_ByteImage& maskA, eim_RGBByteImage& imageA );

#endif
