#ifndef VCF_IMAGE3C_H
#define VCF_IMAGE3C_H

#include "ebs_Arrays.h"
#include "ebs_Object.h"

class eim_IntImage;
class eim_Image;
class ets_IntRect;
class ets_Float3DVec;
class ets_Int2DVec;

/** The working image of the patch-cascade detector: three bytes per pixel (channel 0, 1,
 *  2), rows top to bottom. */
class vcf_Image3C : public ebs_Object
{
public:
	vcf_Image3C() : widthE( 0 ), heightE( 0 ), colorFormatE( 1000 ) {}
	vcf_Image3C( const vcf_Image3C& imageA ) : ert_RefCounter(), ebs_Object(), widthE( 0 ), heightE( 0 ), colorFormatE( 1000 ) { operator=( static_cast< const ebs_Object& >( imageA ) ); }
	/** from another working image, an RGB image or a colour image of full-size chroma */
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override;

	void size( int32 widthA, int32 heightA );
	uint8* pixel( int32 xA, int32 yA ) { return dataE.data() + ( int64( yA ) * widthE + xA ) * 3; }
	const uint8* pixel( int32 xA, int32 yA ) const { return dataE.data() + ( int64( yA ) * widthE + xA ) * 3; }

	/** the working image of one tile (source coordinates) at scale sA: the tile of the
	 *  colour image srcA, which is the source halved halvingsA times with its top-left at
	 *  originA, resampled and framed by margins fading to grey (softeningA 0: flat grey);
	 *  returns (origin x, origin y, sA): working pixel (u, v) is source point
	 *  (origin x + u sA, origin y + v sA); the channels from channelsA on (1 to 3) are not
	 *  resampled but grey 128 inside the margins, for a scan that does not read them */
	ets_Float3DVec create( const eim_Image& srcA, int32 halvingsA, const ets_Int2DVec& originA, const ets_IntRect& tileA, float scaleA,
	                       int32 colorFormatA, float softeningA, int32 channelsA = 3 );

	/** sums and square sums: (width + 1) pixels of four entries (channels 0, 1, 2 and 0) per row,
	 *  height + 1 rows, row and column 0 zero; square sums wrap modulo 2^32; the entries of the
	 *  channels from channelsA on (1 to 3) are 0, for a scan that does not read them */
	void integralImages( eim_IntImage& sumA, eim_IntImage& sqrA, int32 channelsA = 3 ) const;

	int32 widthE;
	int32 heightE;
	ebs_ByteArr dataE;
	int32 colorFormatE;
};

#endif
