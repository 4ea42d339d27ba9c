#ifndef VCL_SCORING_H
#define VCL_SCORING_H

// Composed attributes: a score from the attributes of a face that earlier modules and the
// landmark stage left in the carrier, and one binary score from several binary classifiers.

#include "ebs_Collections.h"
#include "ebs_ObjectRef.h"
#include "epi_Module.h"
#include "ets_Vectors.h"
#include "vcl_Classifiers.h"

/** the attributes of a face: its pose ("tilt", "pan", "roll"), eye distance ("eye-dist"),
 *  light ("light-x" ... "light-a"), age and the entries of the carrier's attribute set */
void vcl_getAllAttributes( const epi_CommonDCR& dcrA, ebs_ObjectSSet& outSetA );

/** one element per selection entry: the entry's attribute ("type") through its "map" (a
 *  scalar operator or an expression text), or its "default" when the attribute is absent */
ets_FloatVec vcl_attrVec( const ebs_ObjectSSet& attrSetA, const ebs_ObjectCollection& selectionA );

/** Scores a face from its attributes: the selected attribute vector through a scalar map
 *  becomes the carrier's confidence and, under the score tag, an attribute. */
class vcl_ScorerModule : public epi_Module
{
public:
	vcl_ScorerModule() = default;
	vcl_ScorerModule( const vcl_ScorerModule& moduleA ) : ert_RefCounter(), epi_Module() { copy( moduleA ); }
	using epi_Module::copy;
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void copy( const epi_Module& moduleA ) override;
	void inProcess() const override;

	ebs_ObjectRef attrSelectionE;
	ebs_ObjectRef scalarMapE;
	ebs_String scoreTagE;
};

/** One binary score from several binary classifiers through a scalar map. */
class vcl_MultiBinClassifier : public vcl_BinClassifier
{
public:
	vcl_MultiBinClassifier() = default;
	vcl_MultiBinClassifier( const vcl_MultiBinClassifier& cA ) : ert_RefCounter(), vcl_BinClassifier() { operator=( cA ); }
	vcl_MultiBinClassifier& operator=( const vcl_MultiBinClassifier& cA );
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	const ebs_ClassId& classId() const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	/** binary classifier modules listed in the array are replaced by their classifiers */
	esm_InStream& read( esm_InStream& inA ) override;
	const char* classTag() const override { return classTagE.cStr(); }
	float process( eim_Image& imageA, const egp_SpatialGraph& graphA ) const override;

	ebs_ObjectArr classifierArrE;
	ebs_ObjectRef scalarMapE;
	ebs_String classTagE;
};

#endif
