#include "webclient/OCProblem.h"

#include <gtest/gtest.h>

#include <string>

namespace oa_problem_test {

TEST(OAProblem, ReadsTheFirstProblemPieceOfAReply)
{
    struct Case {
        std::string body;
        int code;  // -1: no problem
    };
    for (const Case& c :
         {Case{"a=1&oauth_problem=token_expired&b=2", 8}, Case{"oauth_problem=nonce_used", 6},
          Case{"oauth_problem=signature_method_rejected=x", 0},
          Case{"oauth_problem=token_rejected&oauth_problem=nonce_used", 4}, Case{"oauth_problem=other", -1},
          Case{"a=1&b=2", -1}, Case{"", -1}, Case{"xoauth_problem=nonce_used", -1}}) {
        SCOPED_TRACE(c.body);
        const auto problem = OCProblem::problemWithResponseBody(c.body);
        EXPECT_EQ(problem ? problem->code() : -1, c.code);
    }
}

TEST(OAProblem, CodesComparisonsAndDescription)
{
    const auto& list = OCProblem::validProblems();
    ASSERT_EQ(list.size(), 10u);
    const OCProblem makers[] = {OCProblem::SignatureMethodRejected(),
                                OCProblem::ParameterAbsent(),
                                OCProblem::VersionRejected(),
                                OCProblem::ConsumerKeyUnknown(),
                                OCProblem::TokenRejected(),
                                OCProblem::SignatureInvalid(),
                                OCProblem::NonceUsed(),
                                OCProblem::TimestampRefused(),
                                OCProblem::TokenExpired(),
                                OCProblem::TokenNotRenewable()};
    for (int code = 0; code < 10; ++code) {
        EXPECT_EQ(makers[code].code(), code);
        EXPECT_EQ(makers[code].problem(), list[code]);
        EXPECT_EQ(OCProblem::initWithProblem(list[code]), makers[code]);
    }
    EXPECT_EQ(OCProblem::initWithProblem("Token_Expired"), std::nullopt);
    EXPECT_EQ(OCProblem::initWithPointer("unchecked").code(), -1);

    const OCProblem expired = OCProblem::TokenExpired();
    EXPECT_TRUE(expired.isEqualTo(fnd::Value("token_expired")));
    EXPECT_FALSE(OCProblem::NonceUsed().isEqualTo(fnd::Value("token_expired")));
    EXPECT_FALSE(expired.isEqualTo(fnd::Value(8)));
    EXPECT_TRUE(expired.isEqualTo(OCProblem::TokenExpired()));
    EXPECT_FALSE(expired.isEqualToProblem(OCProblem::NonceUsed()));
    EXPECT_EQ(OCProblem::NonceUsed().description(), "OAuth Problem: nonce_used");
}

}  // namespace oa_problem_test
