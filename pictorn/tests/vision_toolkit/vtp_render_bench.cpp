// The face model renderer drawing the parametric face at 256 x 256 beside OpenCV's polygon fill
// of the same triangles (coverage only), and template similarity through the toolkit's relator
// beside the relator called directly: ratios within one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ebs_Arrays.h"
#include "eim_ByteImage.h"
#include "face_mesh_fixture.h"
#include "vcv_Templates.h"
#include "vtk/vtk_GeneralModule.h"
#include "vtk/vtk_Init.h"
#include "vtp_Init.h"
#include "vtp_Renderer.h"

void vtp_benchFillTriangles( const std::vector< int >& pointsA, unsigned char* coverA );

namespace
{
	const vtp_Mesh& faceAt256()
	{
		static const vtp_Mesh meshL = face_fixture::faceMesh( 128.3f, 128.7f, 100.0f, 118.0f, 60.0f, 16 );
		return meshL;
	}

	void BM_RenderFaceSurface256( benchmark::State& stateA )
	{
		vtp_init();
		const vtp_Mesh& meshL = faceAt256();
		const vtp_Renderer rendererL;
		eim_ByteImage imageL;
		for( auto _ : stateA )
		{
			rendererL.renderSurface( meshL, imageL, 256, 256 );
			benchmark::DoNotOptimize( imageL.data() );
		}
		stateA.counters[ "triangles" ] = double( meshL.triagArrE.size() );
	}
	BENCHMARK( BM_RenderFaceSurface256 );

	void BM_FillPolyFace256( benchmark::State& stateA )
	{
		const vtp_Mesh& meshL = faceAt256();
		std::vector< int > pointsL;
		for( int32 tL = 0; tL < meshL.triagArrE.size(); tL++ )
		{
			const ets_Triangle3D triL = meshL.triangle( tL );
			for( const ets_Float3DVec* pL : { &triL.p1, &triL.p2, &triL.p3 } )
			{
				pointsL.push_back( int( std::lrint( ( pL->x - 0.5f ) * 256 ) ) );
				pointsL.push_back( int( std::lrint( ( pL->y - 0.5f ) * 256 ) ) );
			}
		}
		std::vector< unsigned char > coverL( 256 * 256 );
		for( auto _ : stateA )
		{
			vtp_benchFillTriangles( pointsL, coverL.data() );
			benchmark::DoNotOptimize( coverL.data() );
		}
	}
	BENCHMARK( BM_FillPolyFace256 );

	float parentSim( void*, uint32, const void* body1A, int32 size1A, const void* body2A, int32 size2A )
	{
		const uint8* aL = static_cast< const uint8* >( body1A );
		const uint8* bL = static_cast< const uint8* >( body2A );
		int32 sL = 0;
		for( int32 iL = 0; iL < std::min( size1A, size2A ); iL++ ) sL += aL[ iL ] == bL[ iL ] ? 1 : 0;
		return float( sL );
	}

	struct Templates
	{
		Templates()
		{
			std::vector< uint8 > bodyL( 512 );
			for( size_t iL = 0; iL < bodyL.size(); iL++ ) bodyL[ iL ] = uint8( iL * 7 );
			vcv_buildTemplate( 42, bodyL.data(), int32( bodyL.size() ), false, aE, "bench" );
			bodyL[ 3 ] ^= 1;
			vcv_buildTemplate( 42, bodyL.data(), int32( bodyL.size() ), false, bE, "bench" );
		}
		const uint32* a() const { return reinterpret_cast< const uint32* >( aE.data() ); }
		const uint32* b() const { return reinterpret_cast< const uint32* >( bE.data() ); }
		ebs_IntArr aE, bE;
	};

	void BM_TemplateSimDirect( benchmark::State& stateA )
	{
		vtk_init();
		const Templates tL;
		vcv_RelatorPluginRelator rL;
		int contextL = 0;
		rL.connect( &contextL, &parentSim );
		for( auto _ : stateA ) benchmark::DoNotOptimize( rL.sim( tL.a(), tL.aE.size(), tL.b(), tL.bE.size() ) );
	}
	BENCHMARK( BM_TemplateSimDirect );

	void BM_TemplateSimThroughToolkit( benchmark::State& stateA )
	{
		vtk_init();
		const Templates tL;
		vcv_SdkCueRelator blobL;
		blobL.relatorRefE = vcv_RelatorPluginRelator();
		ert_TmplArr< uint8 > bytesL;
		blobL.toByteArr( bytesL, esm_IO_BINARY );
		vtk_Relator relL;
		relL.read( bytesL.data(), uint32( bytesL.size() ) );
		int contextL = 0;
		const vcv_SdkCueRelator& loadedL = static_cast< const vcv_SdkCueRelator& >( relL.relator() );
		static_cast< vcv_RelatorPluginRelator& >( *loadedL.relatorRefE.ptr() ).connect( &contextL, &parentSim );
		vcv_SdkCue aL, bL;
		aL.create( tL.a(), false );
		bL.create( tL.b(), false );
		for( auto _ : stateA ) benchmark::DoNotOptimize( relL.relator().sim( aL, bL ) );
	}
	BENCHMARK( BM_TemplateSimThroughToolkit );
}

BENCHMARK_MAIN();
